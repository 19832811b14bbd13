// CCompressor, checked against zlib's own streaming inflate and deflate at every level.
#include <VornCore/compressor.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using VornCore::CCompressor;
using Bytes = std::vector<unsigned char>;

namespace {

// Inputs of different character: empty, one byte, text, incompressible noise, long runs, 1 MB.
std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::mt19937 random(99);
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<unsigned char>(random());
  Bytes text;
  const std::string line = "position 1.0 2.0 3.0 rotation 0 0 0 1\n";
  for (int i = 0; i < 200; ++i) text.insert(text.end(), line.begin(), line.end());
  Bytes mixed(1 << 20);
  for (size_t i = 0; i < mixed.size(); ++i)
    mixed[i] = static_cast<unsigned char>((i % 251) ^ (random() % 4 == 0 ? random() : 0));
  return {{"empty", {}},    {"one byte", {42}},      {"text", text},
          {"noise", noise}, {"zeros", Bytes(70000)}, {"1 MB mixed", mixed}};
}

int Bound(size_t n) { return static_cast<int>(compressBound(static_cast<uLong>(n))); }

// zlib's streaming decoder, independent of the one-shot uncompress the wrapper calls.
bool Inflate(const Bytes& stream, Bytes& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  out.clear();
  unsigned char chunk[4096];
  int result;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (result == Z_OK);
  inflateEnd(&z);
  return result == Z_STREAM_END && z.avail_in == 0;
}

} // namespace

TEST(CCompressor, OurBlocksDecodeWithZlibsInflate) {
  for (const auto& [name, input] : Inputs()) {
    SCOPED_TRACE(name);
    Bytes packed(static_cast<size_t>(Bound(input.size())));
    int length = static_cast<int>(packed.size());
    ASSERT_TRUE(CCompressor::CompressZIP(packed.data(), &length, input.data(),
                                         static_cast<int>(input.size())));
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
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE(name + " level " + std::to_string(level));
      uLongf packedLength = compressBound(static_cast<uLong>(input.size()));
      Bytes packed(packedLength);
      ASSERT_EQ(compress2(packed.data(), &packedLength, input.data(),
                          static_cast<uLong>(input.size()), level),
                Z_OK);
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
  ASSERT_TRUE(CCompressor::CompressZIP(packedBytes.data(), &bytesLength,
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size())));
  ASSERT_EQ(packedLength, bytesLength);
  EXPECT_EQ(std::memcmp(packed.data(), packedBytes.data(), static_cast<size_t>(bytesLength)), 0);

  std::vector<char> out(text.size());
  int outLength = static_cast<int>(out.size());
  ASSERT_TRUE(CCompressor::UncompressZIP(out.data(), &outLength, packed.data(), packedLength));
  EXPECT_EQ(std::string(out.data(), static_cast<size_t>(outLength)), text);
}

TEST(CCompressor, RoundTripSetsTheLengthToTheBlocksSize) {
  Bytes block(10000);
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

// Failures return false and leave the length at the capacity that was passed in.
TEST(CCompressor, FailuresKeepTheCapacity) {
  const Bytes block(1000, 7);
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
  EXPECT_FALSE(CCompressor::UncompressZIP(out.data(), &length, packed.data(), packedLength - 1))
      << "a stream cut short";
  EXPECT_EQ(length, 1000);

  const std::string garbage = "this is not a zlib stream";
  length = 1000;
  EXPECT_FALSE(CCompressor::UncompressZIP(reinterpret_cast<char*>(out.data()), &length,
                                          garbage.data(), static_cast<int>(garbage.size())));
  EXPECT_EQ(length, 1000);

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
  EXPECT_FALSE(CCompressor::CompressZIP(buffer.data(), &length,
                                        static_cast<const unsigned char*>(nullptr), 4));
  EXPECT_FALSE(CCompressor::CompressZIP(buffer.data(), &length, buffer.data(), -1));
  length = -5;
  EXPECT_FALSE(CCompressor::UncompressZIP(buffer.data(), &length, buffer.data(), 4));
  EXPECT_EQ(length, -5);
}
