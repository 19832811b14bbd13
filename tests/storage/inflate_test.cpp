// The library's own zlib decoder, against zlib: every stream zlib's deflate writes is decoded by it
// (not handed over) to the same bytes, touching nothing past them; every stream it hands over
// leaves at most a prefix of zlib's output in the destination; and the Huffman codes zlib takes
// only as special cases are decoded or refused as zlib does.
#include "base/cpu.h"
#include "storage/adler32.h"
#include "storage/inflate.h"
#include "support/deflate_bit_writer.h"

#include <VornCore/compressor.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using VornCore::detail::InflateCommonStream;
using VornCore::detail::InflateOutcome;
using Bytes = std::vector<unsigned char>;

namespace {

// Text with repeats near and far, noise, runs of one byte, periodic runs of every short period,
// and matches reaching back the whole 32 KiB window.
std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::mt19937 random(7);
  static const char* const kWords[] = {"mesh", "bone", "frame", "0.25", "-1.5", "node", "\n"};
  Bytes text;
  while (text.size() < 120000) {
    const std::string word = kWords[random() % 7];
    text.insert(text.end(), word.begin(), word.end());
    text.push_back(' ');
  }
  Bytes noise(70000);
  for (auto& b : noise) b = static_cast<unsigned char>(random());
  Bytes periods;
  for (unsigned period = 1; period <= 17; ++period)
    for (unsigned i = 0; i < 3000; ++i) periods.push_back(static_cast<unsigned char>(i % period));
  Bytes far(noise.begin(), noise.begin() + 32768);
  far.insert(far.end(), noise.begin(), noise.begin() + 32768);
  far.insert(far.end(), noise.begin() + 5, noise.begin() + 600);
  // The last fast copy's spill past the output is left to be put back: what follows it is too
  // short to overwrite it.
  Bytes endsInAMatch(text.begin(), text.begin() + 5000);
  endsInAMatch.insert(endsInAMatch.end(), text.begin(), text.begin() + 200);
  endsInAMatch.insert(endsInAMatch.end(), noise.begin(), noise.begin() + 9);
  return {{"ends in a match and a few literals", endsInAMatch},
          {"empty", {}},
          {"one byte", {9}},
          {"text", text},
          {"noise", noise},
          {"one byte run", Bytes(100000, 'x')},
          {"periods", periods},
          {"window apart", far}};
}

Bytes Deflate(const Bytes& plain, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) return {};
  Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return result == Z_STREAM_END ? out : Bytes{};
}

// A destination of capacity bytes and a pattern, so that a byte written wrongly is seen.
Bytes Pattern(size_t capacity) {
  Bytes bytes(capacity);
  for (size_t i = 0; i < capacity; ++i) bytes[i] = static_cast<unsigned char>(0xa5 ^ (i * 7));
  return bytes;
}

struct Zlib {
  bool ok;
  Bytes destination;
  size_t length; // what zlib reports written, on failures too
};

Zlib Uncompress(const Bytes& stream, size_t capacity) {
  Bytes destination = Pattern(capacity);
  uLongf length = static_cast<uLongf>(capacity);
  const bool ok = uncompress(destination.data(), &length, stream.data(),
                             static_cast<uLong>(stream.size())) == Z_OK;
  return {ok, destination, length};
}

// Runs the decoder on a patterned destination and checks the promise of each outcome against
// zlib. Returns the outcome.
InflateOutcome ExpectZlibsPrefix(const Bytes& stream, size_t capacity) {
  Bytes ours = Pattern(capacity);
  size_t written = 0;
  const InflateOutcome outcome =
      InflateCommonStream(ours.data(), capacity, stream.data(), stream.size(), &written);
  const Zlib truth = Uncompress(stream, capacity);
  if (outcome == InflateOutcome::kDecoded) {
    EXPECT_TRUE(truth.ok) << "decoded a stream zlib refuses";
    EXPECT_EQ(written, truth.length);
    EXPECT_TRUE(ours == truth.destination) << "decoded bytes or bytes past them differ from zlib's";
    return outcome;
  }
  // Everything from the last byte that differs from the pattern on must be untouched, and what
  // lies before it must be zlib's output.
  const Bytes pattern = Pattern(capacity);
  size_t touched = capacity;
  while (touched > 0 && ours[touched - 1] == pattern[touched - 1]) --touched;
  EXPECT_LE(touched, truth.length) << "wrote past what zlib writes";
  EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<long>(touched),
                         truth.destination.begin()))
      << "a handed-over prefix is not zlib's";
  return outcome;
}

// A zlib stream of one dynamic Huffman block, the code lengths given as they are, so that codes
// zlib takes only as special cases (or refuses) can be written. Code lengths go through a precode
// giving each of the lengths 0-15 four bits.
class DynamicBlock {
public:
  DynamicBlock(std::vector<int> litLenLengths, std::vector<int> distanceLengths)
      : m_litLen(std::move(litLenLengths)), m_distance(std::move(distanceLengths)) {
    m_bits.Bits(1, 1);
    m_bits.Bits(2, 2);
    m_bits.Bits(static_cast<unsigned>(m_litLen.size() - 257), 5);
    m_bits.Bits(static_cast<unsigned>(m_distance.size() - 1), 5);
    m_bits.Bits(19 - 4, 4);
    static const int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                   11, 4,  12, 3, 13, 2, 14, 1, 15};
    for (int symbol : kOrder) m_bits.Bits(symbol < 16 ? 4 : 0, 3);
    for (int length : m_litLen) m_bits.Code(static_cast<unsigned>(length), 4);
    for (int length : m_distance) m_bits.Code(static_cast<unsigned>(length), 4);
  }
  void Literal(unsigned char byte) {
    Symbol(m_litLen, byte);
    m_plain.push_back(byte);
  }
  // A match of length 3 (symbol 257) at distance code 0 or 1 (distance 1 or 2).
  void Match(unsigned distanceCode) {
    Symbol(m_litLen, 257);
    Symbol(m_distance, distanceCode);
    for (int i = 0; i < 3; ++i) {
      const size_t back = distanceCode + 1;
      m_plain.push_back(back <= m_plain.size() ? m_plain[m_plain.size() - back] : 0);
    }
  }
  // A match of length 3 whose distance is written as the raw code given.
  void MatchByCode(unsigned code, int length) {
    Symbol(m_litLen, 257);
    m_bits.Code(code, length);
  }
  Bytes Finish() {
    if (m_litLen[256] != 0) Symbol(m_litLen, 256);
    return m_bits.Finish(m_plain);
  }

private:
  // The canonical code of symbol among lengths, as RFC 1951 assigns it.
  void Symbol(const std::vector<int>& lengths, unsigned symbol) {
    unsigned code = 0;
    for (int length = 1; length <= 15; ++length) {
      for (unsigned s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != length) continue;
        if (s == symbol) {
          m_bits.Code(code, length);
          return;
        }
        ++code;
      }
      code <<= 1;
    }
    ADD_FAILURE() << "symbol " << symbol << " has no code";
  }

  std::vector<int> m_litLen, m_distance;
  VornTest::DeflateBitWriter m_bits;
  Bytes m_plain;
};

// Literal and length code lengths for the symbols 0-257, complete: 254 codes of 8 bits and the
// last four of 9.
std::vector<int> CompleteLitLen() {
  std::vector<int> lengths(258, 8);
  for (int s = 254; s < 258; ++s) lengths[static_cast<size_t>(s)] = 9;
  return lengths;
}

// Decodes the streams zlib writes of every input with every strategy and level, with and without
// room to spare, checking the bytes and that nothing past them is touched.
void DecodeEveryStream(const std::vector<std::pair<std::string, Bytes>>& inputs) {
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const auto& [name, plain] : inputs) {
    for (int strategy : strategies) {
      // Every level of the default strategy; the others choose their blocks alike at any level.
      for (int level = 0; level <= 9; level += strategy == Z_DEFAULT_STRATEGY ? 1 : 4) {
        SCOPED_TRACE(name + ", strategy " + std::to_string(strategy) + ", level " +
                     std::to_string(level));
        const Bytes stream = Deflate(plain, level, strategy);
        ASSERT_FALSE(stream.empty());
        // Room to spare lets the fast loop run to the end, where its copies spill past it.
        for (size_t spare : {size_t{0}, size_t{5000}}) {
          Bytes out = Pattern(plain.size() + spare);
          size_t written = 0;
          ASSERT_EQ(
              InflateCommonStream(out.data(), out.size(), stream.data(), stream.size(), &written),
              InflateOutcome::kDecoded);
          ASSERT_EQ(written, plain.size());
          EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
          const Bytes pattern = Pattern(out.size());
          EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(plain.size()), out.end(),
                                 pattern.begin() + static_cast<long>(plain.size())))
              << "bytes past the output were touched";
        }
      }
    }
  }
}

} // namespace

// Every fast loop the processor can run (the BMI2 form where it has BMI2, and the plain one),
// forced in turn through the processor features.
TEST(Inflate, DecodesEveryStreamZlibWritesItself) {
  namespace cpu = VornCore::detail;
  struct Restore {
    ~Restore() { cpu::ForceCpuFeaturesForTesting(cpu::DetectedCpuFeatures()); }
  } restore;
  const uint32_t detected = cpu::DetectedCpuFeatures();
  const auto inputs = Inputs();
  for (const uint32_t features : {detected & ~cpu::kCpuBmi2, detected}) {
    if (features == detected && (detected & cpu::kCpuBmi2) == 0) continue; // ran already
    ASSERT_TRUE(cpu::ForceCpuFeaturesForTesting(features));
    SCOPED_TRACE((features & cpu::kCpuBmi2) != 0 ? "BMI2 loop" : "plain loop");
    DecodeEveryStream(inputs);
  }
}

// Streams cut at many places, bits flipped at many places, destinations a little or much too
// small: whatever the decoder does, it does what zlib does or leaves a prefix of zlib's output.
TEST(Inflate, HandsOverWithOnlyAPrefixOfZlibsOutput) {
  const auto inputs = Inputs();
  const Bytes& text = inputs[3].second;
  const Bytes plain(text.begin(), text.begin() + 60000);
  const Bytes stream = Deflate(plain, 6, Z_DEFAULT_STRATEGY);
  int handedOver = 0;
  // Cut at every byte: the last symbols before a cut are read from the bits that remain, which
  // is where a decoder may take bits the source does not have.
  const Bytes small(text.begin(), text.begin() + 12000);
  const Bytes smallStream = Deflate(small, 6, Z_DEFAULT_STRATEGY);
  for (size_t cut = 0; cut < smallStream.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const Bytes shorter(smallStream.begin(), smallStream.begin() + static_cast<long>(cut));
    handedOver += ExpectZlibsPrefix(shorter, small.size()) == InflateOutcome::kHandedOver;
  }
  for (size_t at = 0; at < stream.size(); at += 61) {
    SCOPED_TRACE("bit flipped at " + std::to_string(at));
    Bytes damaged = stream;
    damaged[at] ^= static_cast<unsigned char>(1u << (at % 8));
    ExpectZlibsPrefix(damaged, plain.size() + 64);
  }
  for (size_t capacity : {size_t{0}, size_t{1}, size_t{300}, plain.size() / 2, plain.size() - 1}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    handedOver += ExpectZlibsPrefix(stream, capacity) == InflateOutcome::kHandedOver;
  }
  EXPECT_EQ(handedOver, static_cast<int>(smallStream.size()) + 5)
      << "every cut stream and every short destination is handed over";
}

// zlib takes a distance code of no code, or of one code of one bit, and refuses every other
// incomplete or over-subscribed code, a literal code without the end-of-block code, and more than
// 286 literal and length codes or 30 distance codes.
TEST(Inflate, ShortAndBrokenCodesAreTakenOrRefusedAsZlibDoes) {
  const auto text = [](DynamicBlock block, bool matches, unsigned distanceCode) {
    for (int i = 0; i < 400; ++i) {
      if (matches && i % 5 == 4) {
        block.Match(distanceCode);
      } else {
        block.Literal(static_cast<unsigned char>('a' + i % 26));
      }
    }
    return block.Finish();
  };
  DynamicBlock unusedHalf(CompleteLitLen(), {1});
  for (int i = 0; i < 40; ++i) unusedHalf.Literal('q');
  unusedHalf.MatchByCode(1, 1); // the one code is 0
  std::vector<int> noEnd(258, 8);
  noEnd[256] = 0;
  noEnd[255] = noEnd[257] = 9;
  std::vector<int> incomplete = CompleteLitLen();
  incomplete[100] = 9;
  std::vector<int> oversubscribed = CompleteLitLen();
  oversubscribed[254] = 8;
  std::vector<int> tooMany = CompleteLitLen();
  tooMany.resize(287, 0);
  std::vector<int> tooManyDistances(31, 5);
  tooManyDistances[0] = 4;
  const struct {
    const char* name;
    Bytes stream;
    bool zlibTakes;
  } cases[] = {
      {"complete codes", text(DynamicBlock(CompleteLitLen(), {1, 1}), true, 1), true},
      {"no distance code, literals only", text(DynamicBlock(CompleteLitLen(), {0}), false, 0),
       true},
      {"one distance code of one bit", text(DynamicBlock(CompleteLitLen(), {1}), true, 0), true},
      {"one distance code of two bits", text(DynamicBlock(CompleteLitLen(), {2}), true, 0), false},
      {"the unused half of a one-code distance code", unusedHalf.Finish(), false},
      {"no end-of-block code", text(DynamicBlock(noEnd, {1, 1}), true, 1), false},
      {"incomplete literal code", text(DynamicBlock(incomplete, {1, 1}), true, 1), false},
      {"over-subscribed literal code", text(DynamicBlock(oversubscribed, {1, 1}), true, 1), false},
      {"287 literal and length codes", text(DynamicBlock(tooMany, {1, 1}), true, 1), false},
      {"31 distance codes", text(DynamicBlock(CompleteLitLen(), tooManyDistances), true, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Zlib truth = Uncompress(c.stream, 1000);
    ASSERT_EQ(truth.ok, c.zlibTakes) << "the case does not show what it is meant to";
    const InflateOutcome outcome = ExpectZlibsPrefix(c.stream, 1000);
    if (c.zlibTakes) {
      EXPECT_EQ(outcome, InflateOutcome::kDecoded);
    }
  }
}

// Every vector path the host can run, at every alignment and over short tails, long runs and
// stretches long enough to overflow a lane that is reduced too late.
TEST(Inflate, Adler32IsZlibsOnEveryPath) {
  namespace cpu = VornCore::detail;
  // Each path is forced through the processor features; the detected ones come back however the
  // test ends.
  struct Restore {
    ~Restore() { cpu::ForceCpuFeaturesForTesting(cpu::DetectedCpuFeatures()); }
  } restore;
  std::mt19937 random(11);
  Bytes noise(1 << 20);
  for (auto& b : noise) b = static_cast<unsigned char>(random());
  Bytes ones(200000, 0xff); // the largest sums, for the lanes' overflow
  const struct {
    uint32_t features;
    const char* name;
  } paths[] = {{0, "zlib"},
               {cpu::kCpuSse2, "SSE2"},
               {cpu::kCpuSse2 | cpu::kCpuAvx2, "AVX2"},
               {cpu::kCpuNeon, "NEON"}};
  for (const auto& p : paths) {
    if (!cpu::ForceCpuFeaturesForTesting(p.features)) continue;
    SCOPED_TRACE(p.name);
    for (const Bytes* data : {&noise, &ones}) {
      for (int trial = 0; trial < 300; ++trial) {
        const size_t offset = random() % 64;
        const size_t limits[] = {40, 17000, 70000, data->size() - offset};
        const size_t size = random() % (limits[trial % 4] + 1);
        const uint32_t start =
            trial % 3 == 0 ? 1u : (random() % 65521) | ((random() % 65521) << 16);
        ASSERT_EQ(cpu::Adler32(start, data->data() + offset, size),
                  adler32(start, data->data() + offset, static_cast<uInt>(size)))
            << "offset " << offset << ", size " << size << ", start " << start;
      }
    }
  }
}
