#include "files/sandbox.h"

#include <VornCore/custom_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

using VornCore::CCustomFile;
using VornCore::String;
using VornTest::Sandbox;

static_assert(!std::is_copy_constructible_v<CCustomFile>, "one owner per stream");
static_assert(!std::is_copy_assignable_v<CCustomFile>, "one owner per stream");

namespace {

// A file of the given bytes in a sandbox, opened for reading.
class Reader {
public:
  explicit Reader(const std::string& bytes, const char* mode = nullptr) {
    box.Write("f", bytes);
    file = std::make_unique<CCustomFile>(String((box / "f").c_str()), mode);
  }
  CCustomFile& operator*() { return *file; }
  CCustomFile* operator->() { return file.get(); }

  Sandbox box;
  std::unique_ptr<CCustomFile> file;
};

// Every line GetLine returns until it gives false.
std::vector<std::string> Lines(const std::string& bytes) {
  Reader reader(bytes);
  std::vector<std::string> lines;
  char line[256];
  while (reader->GetLine(line)) lines.emplace_back(line);
  return lines;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(CCustomFile, OnlyCarriageReturnsEndLines) {
  const struct {
    std::string bytes;
    Strings lines;
  } cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\ncd", {}},                 // line feeds alone never end a line
      {"ab\rcd", {"ab"}},             // the last line needs its carriage return
      {"ab\r\r\n\r", {"ab", "", ""}}, // empty lines
      {"a\nb\r", {"ab"}},             // a line feed is dropped wherever it stands
      {"\n\n\r", {""}},
      {std::string("a\0b\r", 4), {"a"}}, // a zero byte is stored like any character
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes;
}

TEST(CCustomFile, BoundedGetLineNeverWritesPastItsSize) {
  Reader reader("abcdef\r\nxy\r\n\r");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_TRUE(reader->GetLine(buffer, 3));
  EXPECT_STREQ(buffer, "ab") << "a long line is cut to size - 1 characters";
  EXPECT_EQ(std::string(buffer + 3, 5), "#####") << "nothing written past size";
  ASSERT_TRUE(reader->GetLine(buffer, 3)) << "the rest of the long line was skipped";
  EXPECT_STREQ(buffer, "xy") << "a line that fits exactly";
  ASSERT_TRUE(reader->GetLine(buffer, 1));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(reader->GetLine(buffer, 8));
}

TEST(CCustomFile, BoundedGetLineRefusesNothingToWriteInto) {
  Reader reader("ab\rcd\r");
  char buffer[4] = "###";
  EXPECT_FALSE(reader->GetLine(buffer, 0));
  EXPECT_STREQ(buffer, "###");
  EXPECT_FALSE(reader->GetLine(nullptr, 4));
  EXPECT_FALSE(reader->GetLine(nullptr));
  ASSERT_TRUE(reader->GetLine(buffer, 4)) << "the refusals consumed nothing";
  EXPECT_STREQ(buffer, "ab");
}

TEST(CCustomFile, TypedReadsAreLittleEndian) {
  Reader reader(std::string("\x01\x02\x03\x04\x00\x00\xc0\x3f\xfe", 9));
  EXPECT_EQ(reader->GetWord(), 513u);
  ASSERT_TRUE(reader->Seek(0));
  EXPECT_EQ(reader->GetDword(), 67305985u);
  ASSERT_TRUE(reader->Seek(0));
  EXPECT_EQ(reader->GetByte(), 1u);
  ASSERT_TRUE(reader->Seek(4));
  EXPECT_EQ(reader->GetFloat(), 1.5f);
  EXPECT_EQ(reader->GetByte(), 0xfeu);
}

TEST(CCustomFile, TypedReadsAtTheEndGiveZero) {
  Reader reader(std::string("\x11\x22\x33", 3));
  EXPECT_EQ(reader->GetDword(), 0u) << "three bytes do not make a dword";
  ASSERT_TRUE(reader->Seek(2));
  EXPECT_EQ(reader->GetWord(), 0u);
  EXPECT_EQ(reader->GetByte(), 0u);
  EXPECT_EQ(reader->GetFloat(), 0.0f);
}

TEST(CCustomFile, FloatIsTheBitPatternRead) {
  // A signalling NaN's pattern must come back unchanged, except where the calling convention
  // returns a float on the x87 stack (32-bit x86): loading it there makes the NaN quiet.
  Reader reader(std::string("\x01\x00\x80\x7f", 4));
  const float value = reader->GetFloat();
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
#if defined(__i386__)
  EXPECT_EQ(bits, 0x7fc00001u) << "the quiet NaN of the same payload";
#else
  EXPECT_EQ(bits, 0x7f800001u);
#endif
}

TEST(CCustomFile, LoadTakesTheFileAndClosesTheStream) {
  const std::string bytes("0123456789");
  Reader reader(bytes);
  uint32_t size = 0;
  const unsigned char* block = reader->Load(size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), bytes);
  EXPECT_EQ(reader->GetByte(), 0u);
  char line[16];
  EXPECT_FALSE(reader->GetLine(line));
  size = 77;
  EXPECT_EQ(reader->Load(size), nullptr) << "the stream is gone";
  EXPECT_EQ(size, 77u) << "no stream: size is not written";
}

TEST(CCustomFile, LoadReadsFromTheCurrentPosition) {
  Reader reader("abcdef");
  EXPECT_EQ(reader->GetWord(), 'a' | ('b' << 8));
  uint32_t size = 0;
  const unsigned char* block = reader->Load(size);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(size, 6u) << "the size is the file's";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), std::string("cdef\0\0", 6))
      << "bytes the file no longer holds are zero";
}

TEST(CCustomFile, LoadOfAnEmptyFile) {
  Reader reader("");
  uint32_t size = 5;
  EXPECT_EQ(reader->Load(size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(CCustomFile, GetStringReadsZeroTerminatedStrings) {
  Reader reader(std::string("abc\0de\0fg", 9));
  EXPECT_STREQ(reader->GetString(), "abc");
  EXPECT_STREQ(reader->GetString(), "de");
  EXPECT_STREQ(reader->GetString(), "fg") << "the end of the file ends a string";
  const char* atEnd = reader->GetString();
  ASSERT_NE(atEnd, nullptr);
  EXPECT_STREQ(atEnd, "");
}

TEST(CCustomFile, GetStringCutsAt1023Characters) {
  const std::string longest(1023, 'x');
  Reader reader(longest + '\0' + std::string(1500, 'y') + '\0' + "next" + '\0');
  EXPECT_EQ(std::string(reader->GetString()), longest);
  EXPECT_EQ(std::string(reader->GetString()), std::string(1023, 'y'));
  EXPECT_STREQ(reader->GetString(), "next") << "the rest of the long string was skipped";
}

TEST(CCustomFile, GetBuffer) {
  Reader reader("abcdef");
  unsigned char buffer[8] = {};
  EXPECT_FALSE(reader->GetBuffer(buffer, 0));
  EXPECT_FALSE(reader->GetBuffer(nullptr, 4));
  EXPECT_TRUE(reader->GetBuffer(buffer, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd") << "the refusals read nothing";
  EXPECT_TRUE(reader->GetBuffer(buffer, 8)) << "a short read is not reported";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ef");
}

TEST(CCustomFile, WithoutAFileEveryReadFails) {
  Sandbox box;
  box.MakeDirectory("dir");
  for (const String& path :
       {String((box / "missing").c_str()), String((box / "dir").c_str()), String(), String("")}) {
    SCOPED_TRACE(path.Get() != nullptr ? path.Get() : "(no text)");
    CCustomFile file(path, nullptr);
    char line[8];
    unsigned char buffer[4];
    uint32_t size = 123;
    EXPECT_FALSE(file.GetLine(line));
    EXPECT_FALSE(file.GetLine(line, sizeof line));
    EXPECT_FALSE(file.GetBuffer(buffer, sizeof buffer));
    EXPECT_FALSE(file.Seek(0));
    EXPECT_EQ(file.GetString(), nullptr);
    EXPECT_EQ(file.Load(size), nullptr);
    EXPECT_EQ(size, 123u);
    EXPECT_EQ(file.GetByte(), 0u);
    EXPECT_EQ(file.GetWord(), 0u);
    EXPECT_EQ(file.GetDword(), 0u);
    EXPECT_EQ(file.GetFloat(), 0.0f);
  }
}

TEST(CCustomFile, TheModeIsPassedToTheLibrary) {
  Sandbox box;
  {
    CCustomFile reader(String((box / "created").c_str()), nullptr);
    EXPECT_FALSE(box.Exists("created")) << "the default mode only reads";
  }
  {
    CCustomFile appender(String((box / "created").c_str()), "ab");
    EXPECT_TRUE(box.Exists("created"));
  }
  box.Write("text", "abc\rdef\r");
  CCustomFile reader(String((box / "text").c_str()), "r");
  char line[8];
  ASSERT_TRUE(reader.GetLine(line));
  EXPECT_STREQ(line, "abc");
}

#ifndef _WIN32 // Windows has no FIFOs in its file system
namespace {

// Writes pieces into a named pipe from a thread of its own, one piece per step: after each piece
// but the last it waits until the test calls Next(), and it closes the pipe after the last. A step
// not taken within kPatience ends the writing early, so a reader that waits for the end of the
// file is set free and the test fails instead of hanging.
class PipeWriter {
public:
  static constexpr std::chrono::seconds kPatience{10};

  PipeWriter(std::string path, std::vector<std::string> pieces)
      : m_path(std::move(path)), m_pieces(std::move(pieces)), m_thread([this] { Run(); }) {}
  ~PipeWriter() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_abandoned = true;
    }
    m_changed.notify_all();
    // A writer still waiting for a reader to open the pipe is let through.
    const int unblock = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_thread.join();
    if (unblock >= 0) close(unblock);
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

  // Lets the writer go on to the next piece.
  void Next() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_released;
    }
    m_changed.notify_all();
  }
  // Whether the writer gave up waiting for a step.
  bool TimedOut() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timedOut;
  }

private:
  void Run() {
    // A reader gone before a write must give the writer EPIPE, not end the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const int fd = open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_pieces.size() && !m_abandoned; ++i) {
      lock.unlock();
      const ssize_t written = write(fd, m_pieces[i].data(), m_pieces[i].size());
      lock.lock();
      if (written != static_cast<ssize_t>(m_pieces[i].size()) || i + 1 == m_pieces.size()) break;
      if (!m_changed.wait_for(lock, kPatience, [&] { return m_abandoned || m_released > i; })) {
        m_timedOut = true;
        break;
      }
    }
    lock.unlock();
    close(fd);
  }

  std::string m_path;
  std::vector<std::string> m_pieces;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  size_t m_released = 0;
  bool m_abandoned = false;
  bool m_timedOut = false;
  std::thread m_thread; // last: starts once the rest is ready
};

} // namespace

TEST(CCustomFile, LinesFromAPipeComeAsSoonAsTheyArrive) {
  Sandbox box;
  const std::string path = box / "pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
  PipeWriter writer(path, {"ab\r", "\ncd\r", "e", "f"});
  CCustomFile reader(String(path.c_str()), nullptr); // opens once the writer has
  char line[16];
  ASSERT_TRUE(reader.GetLine(line));
  EXPECT_STREQ(line, "ab");
  EXPECT_FALSE(writer.TimedOut()) << "the line came only when the writer gave up and closed";
  writer.Next();
  ASSERT_TRUE(reader.GetLine(line));
  EXPECT_STREQ(line, "cd");
  EXPECT_FALSE(writer.TimedOut()) << "the second line waited for the end of the file";
  writer.Next();
  writer.Next();
  EXPECT_FALSE(reader.GetLine(line)) << "\"ef\" has no carriage return before the end";
  EXPECT_FALSE(writer.TimedOut());
}
#endif

namespace {

// An obviously right reader over the file's bytes in memory, one character at a time, to check
// the block-wise reader against.
class ModelReader {
public:
  explicit ModelReader(std::string bytes) : m_bytes(std::move(bytes)) {}

  bool GetLine(std::string& line, size_t room) {
    line.clear();
    for (;;) {
      const int c = Next();
      if (c == EOF) return false;
      if (c == 13) return true;
      if (c != 10 && line.size() < room) line += static_cast<char>(c);
    }
  }
  uint32_t GetValue(size_t count) {
    if (m_bytes.size() - std::min(m_position, m_bytes.size()) < count) {
      m_position = std::max(m_position, m_bytes.size());
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint32_t>(Next()) << (8 * i);
    return value;
  }
  std::string GetString() {
    std::string text;
    for (int c = Next(); c != EOF && c != 0; c = Next()) {
      if (text.size() < 1023) text += static_cast<char>(c);
    }
    return text;
  }
  std::string GetBuffer(size_t count) {
    std::string taken;
    for (int c; taken.size() < count && (c = Next()) != EOF;) taken += static_cast<char>(c);
    return taken;
  }
  void Seek(size_t position) { m_position = position; }
  std::string Rest() const {
    return m_position < m_bytes.size() ? m_bytes.substr(m_position) : std::string();
  }

private:
  int Next() {
    return m_position < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_position++]) : EOF;
  }
  std::string m_bytes;
  size_t m_position = 0;
};

} // namespace

TEST(CCustomFile, MixedReadsAgreeWithACharacterByCharacterModel) {
  // Several read-ahead blocks of text dense in line ends and zero bytes, read by a seeded
  // random mix of every kind of read, so that lines, strings and values straddle block ends.
  std::mt19937 random(1234);
  std::string bytes(300000, '\0');
  const char alphabet[] = {'a', 'b', 'c', 13, 10, 0, 13, 'x'};
  std::uniform_int_distribution<int> pick(0, 39);
  for (char& c : bytes) {
    const int p = pick(random);
    c = p < 8 ? alphabet[p] : static_cast<char>('d' + p % 20);
  }
  Reader reader(bytes);
  ModelReader model(bytes);
  std::uniform_int_distribution<int> operation(0, 7);
  std::uniform_int_distribution<size_t> position(0, bytes.size() + 10);
  std::uniform_int_distribution<uint32_t> length(1, 70000);
  char line[4096];
  std::string expectedLine;
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(step);
    switch (operation(random)) {
    case 0: {
      const bool got = reader->GetLine(line);
      ASSERT_EQ(got, model.GetLine(expectedLine, SIZE_MAX));
      if (got) {
        // Zero bytes are stored like other characters: compare the whole stored run.
        ASSERT_EQ(std::string(line, expectedLine.size() + 1), expectedLine + '\0');
      }
      break;
    }
    case 1: {
      const uint32_t size = 1 + length(random) % 40;
      const bool got = reader->GetLine(line, size);
      ASSERT_EQ(got, model.GetLine(expectedLine, size - 1));
      if (got) {
        // Zero bytes are stored like other characters: compare the whole stored run.
        ASSERT_EQ(std::string(line, expectedLine.size() + 1), expectedLine + '\0');
      }
      break;
    }
    case 2:
      ASSERT_EQ(reader->GetByte(), model.GetValue(1));
      break;
    case 3:
      ASSERT_EQ(reader->GetWord(), model.GetValue(2));
      break;
    case 4:
      ASSERT_EQ(reader->GetDword(), model.GetValue(4));
      break;
    case 5:
      ASSERT_EQ(std::string(reader->GetString()), model.GetString());
      break;
    case 6: {
      const uint32_t size = length(random);
      std::string buffer(size, '\0');
      ASSERT_TRUE(reader->GetBuffer(reinterpret_cast<unsigned char*>(&buffer[0]), size));
      const std::string expected = model.GetBuffer(size);
      ASSERT_EQ(buffer.substr(0, expected.size()), expected);
      break;
    }
    default: {
      const size_t to = position(random);
      ASSERT_TRUE(reader->Seek(static_cast<uint32_t>(to)));
      model.Seek(to);
      break;
    }
    }
  }
  uint32_t size = 0;
  const unsigned char* block = reader->Load(size);
  ASSERT_EQ(size, bytes.size());
  ASSERT_NE(block, nullptr);
  std::string rest = model.Rest();
  rest.resize(size, '\0');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), rest);
}
