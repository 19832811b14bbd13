// CCustomFile over a file made from the input: lines (bounded and unbounded), strings, typed
// reads, blocks, seeks and Load, in an order the input chooses. Every result is checked against a
// model of the file that keeps only a read position.
//
// Input: byte 0 holds flags (bit 0: put the content behind a filler of almost 64 KiB, so that
// reads cross the reader's block boundary; bits 1-7: how far short of 64 KiB the filler stops),
// byte 1 the number of operations (up to 24), then one byte per operation (bits 0-2 the
// operation, bits 3-7 its argument), then the content of the file.
#include "fuzz_support.h"

#include <VornCore/custom_file.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using VornCore::CCustomFile;

namespace {

// The reader's model: the file's bytes, the read position and whether the stream is open.
struct Model {
  std::vector<uint8_t> file;
  size_t position = 0;
  bool open = true;

  size_t Left() const { return position < file.size() ? file.size() - position : 0; }
  void Advance(size_t count) { position += std::min(count, Left()); }
  // The line from the position: the text up to the next carriage return without its line
  // feeds; false when the file ends first. The position moves past what was read.
  bool Line(std::string& line) {
    line.clear();
    while (position < file.size()) {
      const uint8_t c = file[position++];
      if (c == 13) return true;
      if (c != 10) line += static_cast<char>(c);
    }
    return false;
  }
};

void BoundedLine(CCustomFile& reader, Model& model, uint32_t size) {
  // Exactly size bytes: a write past them is an overrun.
  std::vector<char> line(std::max<uint32_t>(size, 1), '#');
  const bool got = reader.GetLine(line.data(), size);
  if (!model.open || size == 0) {
    VORN_FUZZ_CHECK(!got);
    return;
  }
  std::string expected;
  VORN_FUZZ_CHECK(got == model.Line(expected));
  if (got) {
    expected.resize(std::min<size_t>(expected.size(), size - 1));
    VORN_FUZZ_CHECK(std::memcmp(line.data(), expected.c_str(), expected.size() + 1) == 0);
  }
}

void UnboundedLine(CCustomFile& reader, Model& model) {
  // Room for the whole file and the zero, as the caller of this form must give.
  std::vector<char> line(model.file.size() + 1, '#');
  const bool got = reader.GetLine(line.data());
  if (!model.open) {
    VORN_FUZZ_CHECK(!got);
    return;
  }
  std::string expected;
  VORN_FUZZ_CHECK(got == model.Line(expected));
  if (got) VORN_FUZZ_CHECK(std::memcmp(line.data(), expected.c_str(), expected.size() + 1) == 0);
}

void NextString(CCustomFile& reader, Model& model) {
  const char* text = reader.GetString();
  if (!model.open) {
    VORN_FUZZ_CHECK(text == nullptr);
    return;
  }
  VORN_FUZZ_CHECK(text != nullptr);
  std::string expected;
  while (model.position < model.file.size()) {
    const uint8_t c = model.file[model.position++];
    if (c == 0) break;
    if (expected.size() < 1023) expected += static_cast<char>(c);
  }
  VORN_FUZZ_CHECK(expected == text);
}

void TypedRead(CCustomFile& reader, Model& model, size_t count, bool asFloat) {
  uint32_t value = 0;
  switch (count) {
  case 1:
    value = reader.GetByte();
    break;
  case 2:
    value = reader.GetWord();
    break;
  default:
    if (asFloat) {
      const float f = reader.GetFloat();
      std::memcpy(&value, &f, sizeof value);
    } else {
      value = reader.GetDword();
    }
  }
  uint32_t expected = 0;
  if (model.open && model.Left() >= count) {
    for (size_t i = 0; i < count; ++i) {
      expected |= static_cast<uint32_t>(model.file[model.position + i]) << (8 * i);
    }
  }
  if (model.open) model.Advance(count);
  VORN_FUZZ_CHECK(value == expected);
}

void Block(CCustomFile& reader, Model& model, uint32_t argument) {
  if (argument == 0) {
    unsigned char one = 0;
    VORN_FUZZ_CHECK(!reader.GetBuffer(nullptr, 4) && !reader.GetBuffer(&one, 0));
    return;
  }
  const uint32_t size = argument == 31 ? 70000u : argument * 37u;
  std::vector<unsigned char> buffer(size);
  const bool got = reader.GetBuffer(buffer.data(), size);
  VORN_FUZZ_CHECK(got == model.open);
  if (!got) return;
  const size_t read = std::min<size_t>(size, model.Left());
  VORN_FUZZ_CHECK(read == 0 ||
                  std::memcmp(buffer.data(), model.file.data() + model.position, read) == 0);
  model.Advance(size);
}

void SeekOrLoad(CCustomFile& reader, Model& model, uint32_t argument) {
  const size_t n = model.file.size();
  if (argument == 31) {
    uint32_t size = 12345;
    const unsigned char* block = reader.Load(size);
    if (!model.open) {
      VORN_FUZZ_CHECK(block == nullptr && size == 12345);
      return;
    }
    if (n == 0) {
      VORN_FUZZ_CHECK(block == nullptr && size == 0);
      return;
    }
    VORN_FUZZ_CHECK(block != nullptr && size == n);
    // The rest of the file from the read position, then zeros up to the file's size.
    const size_t left = model.Left();
    VORN_FUZZ_CHECK(left == 0 || std::memcmp(block, model.file.data() + model.position, left) == 0);
    for (size_t i = left; i < n; ++i) VORN_FUZZ_CHECK(block[i] == 0);
    model.open = false;
    return;
  }
  const size_t target = argument < 16 ? argument * n / 15 : n + argument;
  VORN_FUZZ_CHECK(reader.Seek(static_cast<uint32_t>(target)) == model.open);
  if (model.open) model.position = target;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t operations = std::min<size_t>(data[1] % 25u, size - 2);
  const uint8_t* program = data + 2;
  const uint8_t* content = program + operations;
  const size_t contentSize = size - 2 - operations;

  Model model;
  if ((flags & 1) != 0) {
    const size_t filler = 65536 - 4 * static_cast<size_t>(flags >> 1);
    model.file.assign(filler, contentSize != 0 ? content[0] : 'A');
  }
  model.file.insert(model.file.end(), content, content + contentSize);
  const std::string path = VornFuzz::ScratchDirectory::Path() + "/custom_file.bin";
  VornFuzz::WriteWholeFile(path, model.file.data(), model.file.size());

  CCustomFile reader(VornCore::String(path.c_str()), nullptr);
  VORN_FUZZ_CHECK(!reader.GetLine(nullptr) && !reader.GetLine(nullptr, 8));
  for (size_t i = 0; i < operations; ++i) {
    const uint32_t argument = program[i] >> 3;
    switch (program[i] & 7) {
    case 0:
      BoundedLine(reader, model, argument == 31 ? 70000u : argument);
      break;
    case 1:
      UnboundedLine(reader, model);
      break;
    case 2:
      NextString(reader, model);
      break;
    case 3:
      TypedRead(reader, model, 1, false);
      break;
    case 4:
      TypedRead(reader, model, 2, false);
      break;
    case 5:
      TypedRead(reader, model, 4, (argument & 1) != 0);
      break;
    case 6:
      Block(reader, model, argument);
      break;
    default:
      SeekOrLoad(reader, model, argument);
      break;
    }
  }
  return 0;
}
