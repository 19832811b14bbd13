// String::FuzzyCompare's searches against each other and against the direct rule. Every search
// must give the matched count of the rule on every pair of texts; the dynamic programming alone
// is the truth where the direct rule (cubic per step) would be too slow.
//
// Input (FuzzedDataProvider): an alphabet width (1-255, small ones make the ties that decide the
// splits), whether the second text is an edited copy of the first, the first text, then either the
// second text or the edits: per step a kind (keep a stretch, change, insert, drop, or copy a
// stretch of the first text from elsewhere) and its length.
#include "fuzz_support.h"

#include "text/fuzzy_compare_path.h"
#include "text/fuzzy_compare_reference.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

using VornCore::detail::FuzzyMatchedCharacters;
using VornCore::detail::FuzzySearch;

namespace {

constexpr size_t kTextLimit = 1200;
constexpr size_t kReferenceLimit = 160;

std::string Text(FuzzedDataProvider& in, unsigned width, size_t limit) {
  std::string text = in.ConsumeRandomLengthString(limit);
  for (char& c : text) c = static_cast<char>('a' + static_cast<unsigned char>(c) % width);
  return text;
}

std::string Edited(FuzzedDataProvider& in, const std::string& a, unsigned width) {
  std::string b;
  size_t at = 0;
  while (at < a.size() && b.size() < kTextLimit && in.remaining_bytes() > 0) {
    const auto kind = in.ConsumeIntegralInRange<unsigned>(0, 4);
    const auto length = in.ConsumeIntegralInRange<size_t>(1, 64);
    const auto letter = static_cast<char>('a' + in.ConsumeIntegral<unsigned char>() % width);
    switch (kind) {
    case 0: // keep
      b += a.substr(at, length);
      at += length;
      break;
    case 1: // change
      b += letter;
      ++at;
      break;
    case 2: // insert
      b += letter;
      break;
    case 3: // drop
      at += length;
      break;
    default: // a stretch of the first text from elsewhere, keeping a long run in a new place
      b += a.substr(in.ConsumeIntegralInRange<size_t>(0, a.size() - 1), length);
      break;
    }
  }
  if (at < a.size()) b += a.substr(at);
  b.resize(std::min(b.size(), kTextLimit));
  return b;
}

uint64_t Matched(const std::string& a, const std::string& b, FuzzySearch search) {
  return FuzzyMatchedCharacters(
      reinterpret_cast<const unsigned char*>(a.data()), static_cast<uint32_t>(a.size()),
      reinterpret_cast<const unsigned char*>(b.data()), static_cast<uint32_t>(b.size()), search);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto width = in.ConsumeIntegralInRange<unsigned>(1, 255);
  const bool related = in.ConsumeBool();
  const std::string a = Text(in, width, kTextLimit);
  const std::string b = related && !a.empty() ? Edited(in, a, width) : Text(in, width, kTextLimit);

  const uint64_t truth = Matched(a, b, FuzzySearch::kShortRunsOnly);
  if (a.size() <= kReferenceLimit && b.size() <= kReferenceLimit) {
    VORN_FUZZ_CHECK(truth == VornTest::ReferenceMatched(a, 0, a.size(), b, 0, b.size()));
  }
  VORN_FUZZ_CHECK(Matched(a, b, FuzzySearch::kLongRunsAlways) == truth);
  VORN_FUZZ_CHECK(Matched(a, b, FuzzySearch::kAutomatonOnly) == truth);
  VORN_FUZZ_CHECK(Matched(a, b, FuzzySearch::kBySize) == truth);
  return 0;
}
