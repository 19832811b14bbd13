// CCompressor, checked against zlib's own streaming inflate and deflate at every level.
#include "support/fixed_huffman_block.h"

#include <VornCore/compressor.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using VornCore::CCompressor;
using Bytes = std::vector<unsigned char>;

namespace {

// Inputs of different character: empty, one byte, text, incompressible noise, long runs, 1 MB.
std::vector<std::pair<std::string, Bytes>> Inputs() {
  // The seed is fixed and the standard defines mt19937's sequence, so a failing input comes back
  // the same on the next run.
  std::mt19937 random(99);
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<unsigned char>(random());
  Bytes text;
  const std::string line = "position 1.0 2.0 3.0 rotation 0 0 0 1\n";
  for (int i = 0; i < 200; ++i) text.insert(text.end(), line.begin(), line.end());
  Bytes mixed(1 << 20);
  // The counter repeats every 251 bytes and gives deflate its matches; about one byte in four is
  // xored with noise, which breaks them up.
  for (size_t i = 0; i < mixed.size(); ++i)
    mixed[i] = static_cast<unsigned char>((i % 251) ^ (random() % 4 == 0 ? random() : 0));
  return {{"empty", {}},    {"one byte", {42}},      {"text", text},
          {"noise", noise}, {"zeros", Bytes(70000)}, {"1 MB mixed", mixed}};
}

// The worst-case size of a zlib stream for n bytes, so a destination of this size cannot make
// compression fail for lack of room.
int Bound(size_t n) { return static_cast<int>(compressBound(static_cast<uLong>(n))); }

// zlib's streaming decoder, independent of the one-shot uncompress the wrapper calls.
bool Inflate(const Bytes& stream, Bytes& out) {
  // The zeroed fields matter: inflateInit reads the allocator pointers, where null selects zlib's
  // own, and next_in and avail_in.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  out.clear();
  unsigned char chunk[4096];
  int result;
  // Each round offers a fresh 4096-byte chunk and goes on while inflate reports progress. A stream
  // cut short ends the loop too: with no input left, inflate returns Z_BUF_ERROR instead of Z_OK.
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (result == Z_OK);
  inflateEnd(&z);
  // Input left over after the end of the stream counts as a failure, so a reported length that is
  // too long is noticed as well as one too short.
  return result == Z_STREAM_END && z.avail_in == 0;
}

} // namespace

TEST(CCompressor, OurBlocksDecodeWithZlibsInflate) {
  for (const auto& [name, input] : Inputs()) {
    SCOPED_TRACE(name);
    Bytes packed(static_cast<size_t>(Bound(input.size())));
    int length = static_cast<int>(packed.size());
    // An empty vector's data() may be null, which is refused: the empty block needs an address.
    const unsigned char spare = 0;
    const unsigned char* source = input.empty() ? &spare : input.data();
    ASSERT_TRUE(
        CCompressor::CompressZIP(packed.data(), &length, source, static_cast<int>(input.size())));
    ASSERT_GT(length, 2);
    ASSERT_LE(length, static_cast<int>(packed.size()));
    packed.resize(static_cast<size_t>(length));
    EXPECT_EQ(packed[0], 120);
    EXPECT_EQ(packed[1], 156) << "zlib header of a 32 KB window at the default level";
    Bytes decoded;
    ASSERT_TRUE(Inflate(packed, decoded));
    EXPECT_EQ(decoded, input);
  }
}

TEST(CCompressor, ZlibStreamsOfEveryLevelUncompress) {
  for (const auto& [name, input] : Inputs()) {
    // Six inputs at ten levels give 60 streams. Level 0 stores the bytes without compressing them,
    // so stored blocks are decoded here too.
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE(name + " level " + std::to_string(level));
      uLongf packedLength = compressBound(static_cast<uLong>(input.size()));
      Bytes packed(packedLength);
      ASSERT_EQ(compress2(packed.data(), &packedLength, input.data(),
                          static_cast<uLong>(input.size()), level),
                Z_OK);
      // The extra byte keeps data() non-null for the empty input, and makes the capacity differ
      // from the result, so the length check below fails if the length is merely left as it was.
      Bytes out(input.size() + 1);
      int length = static_cast<int>(out.size());
      ASSERT_TRUE(CCompressor::UncompressZIP(out.data(), &length, packed.data(),
                                             static_cast<int>(packedLength)));
      ASSERT_EQ(length, static_cast<int>(input.size()));
      out.resize(input.size());
      EXPECT_EQ(out, input);
    }
  }
}

TEST(CCompressor, CharAndUnsignedCharOverloadsAgree) {
  const std::string text(3000, 'v');
  std::vector<char> packed(static_cast<size_t>(Bound(text.size())));
  int packedLength = static_cast<int>(packed.size());
  ASSERT_TRUE(CCompressor::CompressZIP(packed.data(), &packedLength, text.data(),
                                       static_cast<int>(text.size())));
  Bytes packedBytes(static_cast<size_t>(Bound(text.size())));
  int bytesLength = static_cast<int>(packedBytes.size());
  // The same text goes through the unsigned char overload, into a destination of the same
  // capacity, so both length and bytes must match the char overload's.
  ASSERT_TRUE(CCompressor::CompressZIP(packedBytes.data(), &bytesLength,
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size())));
  ASSERT_EQ(packedLength, bytesLength);
  EXPECT_EQ(std::memcmp(packed.data(), packedBytes.data(), static_cast<size_t>(bytesLength)), 0);

  // No byte to spare: the capacity is exactly the 3000 characters that come out.
  std::vector<char> out(text.size());
  int outLength = static_cast<int>(out.size());
  ASSERT_TRUE(CCompressor::UncompressZIP(out.data(), &outLength, packed.data(), packedLength));
  EXPECT_EQ(std::string(out.data(), static_cast<size_t>(outLength)), text);
}

TEST(CCompressor, RoundTripSetsTheLengthToTheBlocksSize) {
  Bytes block(10000);
  // The low byte of i * i repeats every 128 bytes, because (i + 128) * (i + 128) exceeds it by 256
  // * i + 16384, a multiple of 256.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * i);
  Bytes packed(static_cast<size_t>(Bound(block.size())));
  int packedLength = static_cast<int>(packed.size());
  ASSERT_TRUE(CCompressor::CompressZIP(packed.data(), &packedLength, block.data(), 10000));
  Bytes out(10000);
  int length = 10000;
  ASSERT_TRUE(CCompressor::UncompressZIP(out.data(), &length, packed.data(), packedLength));
  EXPECT_EQ(length, 10000);
  EXPECT_EQ(out, block);
}

// An empty block has a stream of its own (header, an empty final block, the check value), which
// uncompresses to nothing, into a destination with room or without.
TEST(CCompressor, AnEmptyBlockRoundTrips) {
  const unsigned char empty[1] = {0};
  Bytes packed(static_cast<size_t>(Bound(0)));
  int packedLength = static_cast<int>(packed.size());
  ASSERT_TRUE(CCompressor::CompressZIP(packed.data(), &packedLength, empty, 0));
  packed.resize(static_cast<size_t>(packedLength));
  Bytes decoded{1};
  ASSERT_TRUE(Inflate(packed, decoded)) << "a whole zlib stream";
  EXPECT_TRUE(decoded.empty());

  for (int capacity : {0, 16}) {
    SCOPED_TRACE(capacity);
    unsigned char out[16];
    int length = capacity;
    EXPECT_TRUE(CCompressor::UncompressZIP(out, &length, packed.data(), packedLength));
    EXPECT_EQ(length, 0);
    length = capacity;
    EXPECT_TRUE(CCompressor::UncompressZIP(reinterpret_cast<char*>(out), &length,
                                           reinterpret_cast<const char*>(packed.data()),
                                           packedLength));
    EXPECT_EQ(length, 0);
  }
}

// Failures return false and leave the length at the capacity that was passed in.
TEST(CCompressor, FailuresKeepTheCapacity) {
  const Bytes block(1000, 7);
  // One byte cannot hold even the two-byte zlib header.
  Bytes one(1);
  int length = 1;
  EXPECT_FALSE(CCompressor::CompressZIP(one.data(), &length, block.data(), 1000));
  EXPECT_EQ(length, 1);

  Bytes packed(static_cast<size_t>(Bound(block.size())));
  int packedLength = static_cast<int>(packed.size());
  ASSERT_TRUE(CCompressor::CompressZIP(packed.data(), &packedLength, block.data(), 1000));

  Bytes small(999);
  length = 999;
  EXPECT_FALSE(CCompressor::UncompressZIP(small.data(), &length, packed.data(), packedLength))
      << "a destination one byte too small";
  EXPECT_EQ(length, 999);

  Bytes out(1000);
  length = 1000;
  // The byte withheld is the last of the four check bytes. All 1000 bytes of output can be decoded
  // by then, and the call must still fail.
  EXPECT_FALSE(CCompressor::UncompressZIP(out.data(), &length, packed.data(), packedLength - 1))
      << "a stream cut short";
  EXPECT_EQ(length, 1000);

  // The first two bytes, 't' and 'h', are 0x7468 = 29800, no multiple of 31, so the header check
  // already refuses them.
  const std::string garbage = "this is not a zlib stream";
  // EXPECT_EQ does not stop the test, so the length is set again to keep one case's failure out of
  // the next.
  length = 1000;
  EXPECT_FALSE(CCompressor::UncompressZIP(reinterpret_cast<char*>(out.data()), &length,
                                          garbage.data(), static_cast<int>(garbage.size())));
  EXPECT_EQ(length, 1000);

  // The buffer is still as large as the bound, so only the stream's own bytes are copied;
  // otherwise back() would not be part of the check value.
  Bytes corrupt(packed.begin(), packed.begin() + packedLength);
  corrupt.back() ^= 0x55; // the Adler-32 check value no longer matches
  length = 1000;
  EXPECT_FALSE(CCompressor::UncompressZIP(out.data(), &length, corrupt.data(), packedLength));
  EXPECT_EQ(length, 1000);
}

TEST(CCompressor, NullAndNegativeArgumentsFail) {
  Bytes buffer(64);
  int length = 64;
  EXPECT_FALSE(CCompressor::CompressZIP(buffer.data(), nullptr, buffer.data(), 4));
  EXPECT_FALSE(
      CCompressor::CompressZIP(static_cast<unsigned char*>(nullptr), &length, buffer.data(), 4));
  for (int sourceLength : {4, 0}) {
    EXPECT_FALSE(CCompressor::CompressZIP(buffer.data(), &length,
                                          static_cast<const unsigned char*>(nullptr), sourceLength))
        << "a null source of length " << sourceLength;
    EXPECT_FALSE(CCompressor::CompressZIP(reinterpret_cast<char*>(buffer.data()), &length,
                                          static_cast<const char*>(nullptr), sourceLength));
    EXPECT_FALSE(CCompressor::UncompressZIP(
        buffer.data(), &length, static_cast<const unsigned char*>(nullptr), sourceLength));
    EXPECT_EQ(length, 64) << "the capacity is kept";
  }
  EXPECT_FALSE(CCompressor::CompressZIP(buffer.data(), &length, buffer.data(), -1));
  length = -5;
  EXPECT_FALSE(CCompressor::UncompressZIP(buffer.data(), &length, buffer.data(), 4));
  EXPECT_EQ(length, -5);
}

namespace {

// zlib's uncompress into a block of the same capacity and the same prior content: the truth for
// every observable of UncompressZIP (result, length, every byte of the destination).
struct Outcome {
  bool ok = false;
  // The capacity that was passed in, until a successful decode replaces it with the size of the
  // output.
  int length = 0;
  Bytes destination;
};

Outcome Ours(const Bytes& stream, int capacity) {
  // Both sides start from the same 0xa5 fill, so bytes that neither decoder writes compare equal
  // and a stray write by one of them shows.
  Outcome outcome{false, capacity, Bytes(static_cast<size_t>(capacity), 0xa5)};
  // A null destination is refused whatever the capacity, so an empty one is a real byte too.
  unsigned char spare = 0;
  unsigned char* destination = capacity == 0 ? &spare : outcome.destination.data();
  outcome.ok = CCompressor::UncompressZIP(destination, &outcome.length, stream.data(),
                                          static_cast<int>(stream.size()));
  return outcome;
}

Outcome Zlibs(const Bytes& stream, int capacity) {
  Outcome outcome{false, capacity, Bytes(static_cast<size_t>(capacity), 0xa5)};
  uLongf length = static_cast<uLongf>(capacity);
  // zlib wants a non-null destination even for a capacity of 0.
  unsigned char spare = 0;
  unsigned char* destination = capacity == 0 ? &spare : outcome.destination.data();
  outcome.ok =
      uncompress(destination, &length, stream.data(), static_cast<uLong>(stream.size())) == Z_OK;
  // On failure uncompress may change its length as well, to what it wrote. UncompressZIP keeps the
  // capacity then, so the length is taken over on success only.
  if (outcome.ok) outcome.length = static_cast<int>(length);
  return outcome;
}

void ExpectSameAsZlib(const Bytes& stream, int capacity) {
  const Outcome ours = Ours(stream, capacity);
  const Outcome truth = Zlibs(stream, capacity);
  EXPECT_EQ(ours.ok, truth.ok);
  EXPECT_EQ(ours.length, truth.length);
  EXPECT_EQ(ours.destination, truth.destination) << "the destination after the call";
}

Bytes Packed(const Bytes& plain) {
  uLongf length = compressBound(static_cast<uLong>(plain.size()));
  Bytes packed(length);
  // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return void.
  EXPECT_EQ(compress(packed.data(), &length, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
  packed.resize(length);
  return packed;
}

} // namespace

// Whole streams followed by other bytes, streams cut short, destinations too small or empty, a
// preset dictionary: the result, the length and the destination's bytes are zlib's, including the
// part of the output zlib writes before it gives up.
TEST(CCompressor, EdgeCasesMatchZlibsUncompressByteForByte) {
  Bytes plain(40000);
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<unsigned char>(i % 7 == 0 ? i * 13 : 'a' + i % 26);
  const Bytes packed = Packed(plain);
  const int size = static_cast<int>(plain.size());
  Bytes trailed = packed;
  // These bytes begin like a second zlib header. Decoding has to stop after the first stream's
  // check value and ignore them.
  trailed.insert(trailed.end(), {0x78, 0x9c, 1, 2, 3});
  const Bytes cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
  // Two of the four check bytes are gone while the compressed data is complete, so the failure
  // comes only after the output is decoded.
  Bytes cutInCheck(packed.begin(), packed.end() - 2);
  Bytes flipped = packed;
  flipped[packed.size() / 3] ^= 0x10;
  // 0x78bb is 30907 = 31 * 997, so the header passes its check and decoding gets as far as asking
  // for a dictionary, which uncompress cannot supply.
  Bytes dictionary = Packed({});
  dictionary[1] = 0xbb; // FDICT set, header check still a multiple of 31
  const Bytes empty = Packed({});

  const struct {
    const char* name;
    // A reference, so the vectors above must outlive the table.
    const Bytes& stream;
    int capacity;
  } cases[] = {
      {"whole", packed, size},
      {"whole, room to spare", packed, size + 100},
      {"followed by other bytes", trailed, size},
      {"one byte too small", packed, size - 1},
      {"half the room", packed, size / 2},
      {"no room", packed, 0},
      {"cut in half", cut, size},
      {"cut in the check value", cutInCheck, size},
      {"a bit flipped", flipped, size},
      {"empty output, no room", empty, 0},
      {"empty output, room", empty, 10},
      {"preset dictionary", dictionary, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsZlib(c.stream, c.capacity);
  }

  // The facts the table relies on, so that it cannot pass by both sides going wrong together.
  EXPECT_TRUE(Ours(trailed, size).ok);
  EXPECT_EQ(Ours(trailed, size).length, size);
  // The destination holds 20000 of the 40000 bytes. Comparing its whole length with the start of
  // plain shows that it was filled to the end before the call failed.
  const Outcome small = Ours(packed, size / 2);
  EXPECT_FALSE(small.ok);
  EXPECT_TRUE(std::equal(small.destination.begin(), small.destination.end(), plain.begin()))
      << "what was decoded before the destination filled up is in it";
}

// Codes the format reserves, in streams whose check value is right: zlib refuses them, and so must
// any decoder behind UncompressZIP (some fast decoders read length 286 as 258 and distance 30 as
// 24577). The last two cases use the neighbouring valid codes and must decode.
TEST(CCompressor, ReservedCodesAreRefusedAsZlibRefusesThem) {
  // Writes as many literals as the distance, so the match reaches back exactly to the first byte.
  // A decoder that took distance code 30 for 24577 would find enough output to copy from and
  // succeed, so a failure shows that the code itself was refused.
  const auto build = [](int lengthSymbol, int distanceCode, int distance) {
    VornTest::FixedHuffmanBlock block;
    for (int i = 0; i < distance; ++i) block.Literal(static_cast<unsigned char>('a' + i % 23));
    block.Match(lengthSymbol, distanceCode);
    block.Literal('z');
    return block.Finish();
  };
  const struct {
    const char* name;
    // Held by value, since build returns a temporary.
    Bytes stream;
    bool valid;
  } cases[] = {
      {"length 286", build(286, 0, 1), false},
      {"length 287", build(287, 0, 1), false},
      {"distance 30", build(285, 30, 24577), false},
      {"distance 31", build(285, 31, 24577), false},
      {"length 285, distance 0", build(285, 0, 1), true},
      {"length 285, distance 29", build(285, 29, 24577), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The longest output is 24577 literals, a match of 258 and the 'z', 24836 bytes in all, so no
    // case fails for lack of room.
    const Outcome truth = Zlibs(c.stream, 30000);
    // Comparing with zlib proves something only if zlib itself judges the stream as the table
    // says, so that is settled first.
    ASSERT_EQ(truth.ok, c.valid);
    ExpectSameAsZlib(c.stream, 30000);
  }
}
