// The platform file layer: the one rule of what a file is, as the layer and every public reader
// built on it answer it for each kind of name, and the reads and writes that must survive signals
// and partial transfers.
#include "base/platform_file.h"

#include "pcb/fifo.h"
#include "pcb/sample_model.h"
#include "support/process.h"

#include <VornCore/file_names.h>
#include <VornCore/storage.h>
#include <VornCore/string.h>
#include <VornPCB/VornPCB.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VornCore::detail;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What one kind of name is to the layer and to the readers above it.
struct NameKind {
  const char* what;
  std::string name;
  bool isFile;       // the rule: IsFile, FileExists and String::IsFile
  int openError;     // 0 when OpenForReading(name, false) opens it, else the errno it leaves
  bool sized;        // SizeOf of the open file succeeds (else ESPIPE)
  int wholeError;    // 0 when ReadWholeFile reads it, else the errno it leaves
  Bytes contents;    // what the whole file holds, for the names that are read
  bool storageLoads; // CIOStorage::LoadFile holds the contents; else one 4096-byte cell of zeros
  bool modelLoads;   // the model loader accepts it
};

class PlatformFileKinds : public ::testing::Test {
protected:
  void SetUp() override {
    VornPCB::PCBWriter writer;
    VornTest::AddTwoPerList(writer);
    ASSERT_TRUE(writer.Save(dir.File("model.pcb").c_str()));
    model = BytesOf(VornTest::ReadFile(dir.File("model.pcb")));
    ASSERT_GT(model.size(), 8u);
    VornTest::WriteFile(dir.File("empty"), "");
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.File("model.pcb").c_str(), dir.File("link").c_str()), 0);
    ASSERT_TRUE(VornTest::MakeFifo(dir.File("fifo")));
    // A writer that holds the FIFO open lets the readers that wait open it at once; the bytes in
    // it must not be taken for a size.
    fifoWriter = open(dir.File("fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifoWriter, 0);
    ASSERT_EQ(write(fifoWriter, "in the pipe", 11), 11);
  }
  void TearDown() override {
    if (fifoWriter >= 0) close(fifoWriter);
  }

  VornTest::TempDir dir;
  Bytes model;
  int fifoWriter = -1;
};

TEST_F(PlatformFileKinds, EveryReaderTakesEachKindOfNameByTheOneRule) {
  const NameKind kinds[] = {
      {"a directory", dir.File("folder"), false, EISDIR, false, EISDIR, {}, false, false},
      {"a FIFO", dir.File("fifo"), true, 0, false, ESPIPE, {}, false, false},
      {"a device", "/dev/null", true, 0, false, ESPIPE, {}, false, false},
      {"a missing name", dir.File("missing"), false, ENOENT, false, ENOENT, {}, false, false},
      // An empty file loads as the default cell, which is zeros too.
      {"an empty file", dir.File("empty"), true, 0, true, 0, {}, false, false},
      {"a regular file", dir.File("model.pcb"), true, 0, true, 0, model, true, true},
      {"a link to a regular file", dir.File("link"), true, 0, true, 0, model, true, true},
  };
  for (const NameKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    const char* name = kind.name.c_str();
    EXPECT_EQ(IsFile(name), kind.isFile);
    EXPECT_EQ(VornCore::FileExists(name), kind.isFile);
    EXPECT_EQ(VornCore::String(name).IsFile(), kind.isFile);

    errno = 0;
    PlatformFile file = OpenForReading(name, false);
    EXPECT_EQ(file.IsOpen(), kind.openError == 0);
    if (file.IsOpen()) {
      uint64_t size = 12345;
      errno = 0;
      EXPECT_EQ(SizeOf(file.Get(), size), kind.sized);
      if (kind.sized)
        EXPECT_EQ(size, kind.contents.size());
      else
        EXPECT_EQ(errno, ESPIPE);
    } else {
      EXPECT_EQ(errno, kind.openError);
    }

    Bytes whole{1, 2, 3};
    errno = 0;
    EXPECT_EQ(ReadWholeFile(name, UINT32_MAX, whole), kind.wholeError == 0);
    if (kind.wholeError == 0) {
      EXPECT_EQ(whole, kind.contents);
    } else {
      EXPECT_EQ(errno, kind.wholeError);
      EXPECT_TRUE(whole.empty()) << "nothing is left of a failed read";
    }

    VornCore::CIOStorage storage;
    storage.Store(7);
    storage.LoadFile(name);
    const Bytes cell = kind.storageLoads ? kind.contents : Bytes(4096, 0);
    ASSERT_EQ(storage.GetCellMaxSize(), cell.size());
    EXPECT_EQ(storage.GetCellUsedSize(), 0u);
    const uint8_t* loaded = static_cast<const uint8_t*>(storage.GetAddress());
    EXPECT_EQ(Bytes(loaded, loaded + cell.size()), cell);

    VornPCB::PCBLoaderBasic loader;
    EXPECT_EQ(loader.LoadPCB(VornCore::String(name)), kind.modelLoads);
  }
}

// A FIFO with no writer: the open that does not wait returns at once, and the whole-file read
// refuses it at once, for want of a size.
TEST(PlatformFile, AFifoWithoutAWriterIsOpenedAndRefusedWithoutWaiting) {
  VornTest::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  EXPECT_TRUE(VornTest::ReturnsWithoutAWriter(fifo, [&fifo] {
    PlatformFile file = OpenForReading(fifo.c_str(), false);
    ASSERT_TRUE(file.IsOpen()) << std::strerror(errno);
    uint64_t size = 0;
    EXPECT_FALSE(SizeOf(file.Get(), size));
    EXPECT_EQ(errno, ESPIPE);
    Bytes bytes;
    EXPECT_FALSE(ReadWholeFile(fifo.c_str(), UINT32_MAX, bytes));
    EXPECT_EQ(errno, ESPIPE);
  })) << "an open that should not wait waited for a writer";
}

// ReadAvailable takes what is ready and does not wait for the rest; a FIFO opened without waiting
// stays non-blocking, so with nothing ready the read fails with EAGAIN instead.
TEST(PlatformFile, ReadAvailableReturnsWhatIsReady) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  PlatformFile readEnd(ends[0]);
  PlatformFile writeEnd(ends[1]);
  ASSERT_EQ(write(ends[1], "hello", 5), 5);
  char buffer[64];
  std::size_t got = 99;
  ASSERT_TRUE(ReadAvailable(readEnd.Get(), buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "hello") << "the writer is still there: no end yet";

  VornTest::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_TRUE(VornTest::MakeFifo(fifo));
  PlatformFile reader = OpenForReading(fifo.c_str(), false);
  ASSERT_TRUE(reader.IsOpen());
  PlatformFile writer(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(writer.IsOpen()) << std::strerror(errno);
  got = 99;
  EXPECT_FALSE(ReadAvailable(reader.Get(), buffer, sizeof buffer, got));
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(write(static_cast<int>(writer.Get()), "abc", 3), 3);
  ASSERT_TRUE(ReadAvailable(reader.Get(), buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "abc");
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(ReadAvailable(reader.Get(), buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u) << "the writer is gone: the end of the file";
}

TEST(PlatformFile, ReadWholeFileRefusesAFileBeyondItsLimitOrLongerThanItsSize) {
  VornTest::TempDir dir;
  const std::string path = dir.File("ten");
  VornTest::WriteFile(path, "0123456789");
  Bytes bytes{1};
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(path.c_str(), 9, bytes));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(ReadWholeFile(path.c_str(), 10, bytes)) << "the limit itself is allowed";
  EXPECT_EQ(bytes, BytesOf("0123456789"));

  // The files of /proc are regular files that report a size of 0 and yet hold text: a read that
  // yields more than was measured is refused.
  const char* grows = "/proc/self/status";
  struct stat info;
  if (stat(grows, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
    GTEST_SKIP() << grows << " is not a regular file of size 0 here";
  bytes = {1};
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(grows, UINT32_MAX, bytes));
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(bytes.empty());
}

// Signals and partial transfers. A thread blocks in read(2) or write(2) on a pipe; the test waits
// until the system shows it blocked there (/proc/self/task/<id>/syscall), then interrupts it with
// a signal whose handler is installed without SA_RESTART, so the call really returns early: with
// EINTR when it moved nothing, with a short count when it moved some. Data come and go in small
// pieces, so every read returns less than was asked for.
std::atomic<int> g_signals{0};

extern "C" void CountSignal(int) { g_signals.fetch_add(1); }

class PlatformFileSignals : public ::testing::Test {
protected:
  void SetUp() override {
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: an interrupted call fails or returns short
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    readEnd = PlatformFile(ends[0]);
    writeEnd = PlatformFile(ends[1]);
  }
  void TearDown() override { sigaction(SIGUSR1, &previous, nullptr); }

  enum class Blocked { kYes, kFinished, kUnobservable };

  // The system call that the thread of id task is in, as the system shows it: its number and
  // first argument, or number -1 when the thread runs. False when this cannot be read.
  static bool ShownCall(pid_t task, long& number, long long& first) {
    std::ifstream in("/proc/self/task/" + std::to_string(task) + "/syscall");
    if (!in) return false;
    number = -1;
    first = -1;
    std::string argument;
    if (in >> number >> argument) {
      first = std::stoll(argument, nullptr, 16);
    } else {
      number = -1; // "running"
    }
    return true;
  }

  // The number under which the system shows a thread blocked in read(2), or write(2) when
  // writing, on a pipe: natively the program's own SYS_read or SYS_write, but the host's number
  // under an emulator that makes the calls on the host (qemu-user). Learned from a thread blocked
  // on a pipe of its own; -1 when it cannot be seen.
  static long ShownNumberOf(bool writing) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const PlatformFile ownReadEnd(ends[0]);
    const PlatformFile ownWriteEnd(ends[1]);
    char block[4096] = {};
    if (writing) {
      // A full pipe, in which a write of one byte more blocks.
      fcntl(ends[1], F_SETFL, O_NONBLOCK);
      while (write(ends[1], block, sizeof block) > 0) {
      }
      while (write(ends[1], block, 1) > 0) {
      }
      fcntl(ends[1], F_SETFL, 0);
    }
    const int file = writing ? ends[1] : ends[0];
    std::atomic<pid_t> task{0};
    std::thread blocked([&] {
      task = static_cast<pid_t>(syscall(SYS_gettid));
      char byte = 0;
      EXPECT_EQ(writing ? write(file, &byte, 1) : read(file, &byte, 1), 1);
    });
    while (task.load() == 0) std::this_thread::yield();
    long shown = -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long number = -1;
    long long first = -1;
    while (ShownCall(task, number, first)) {
      if (number >= 0 && first == file) {
        shown = number;
        break;
      }
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "a thread never showed as blocked in " << (writing ? "write" : "read");
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Room for the write, or a byte for the read, lets the thread finish.
    EXPECT_GT(writing ? read(ends[0], block, sizeof block) : write(ends[1], block, 1), 0);
    blocked.join();
    return shown;
  }

  // Waits until the thread of id task is blocked in the system call shown as number call on
  // file, or until finished is set. The wait is a bound against a hang, not a measurement.
  static Blocked WaitUntilBlocked(pid_t task, long call, NativeFile file,
                                  const std::atomic<bool>& finished) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished.load()) {
      long number = -1;
      long long first = -1;
      if (!ShownCall(task, number, first)) return Blocked::kUnobservable;
      if (number == call && first == static_cast<long long>(file)) return Blocked::kYes;
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "the thread never blocked in system call " << call;
        return Blocked::kFinished;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return Blocked::kFinished;
  }

  // Interrupts the blocked thread and waits until its handler has run: the interrupted call has
  // returned by then.
  static void Interrupt(std::thread& thread) {
    const int before = g_signals.load();
    const int sent = pthread_kill(thread.native_handle(), SIGUSR1);
    EXPECT_EQ(sent, 0) << std::strerror(sent);
    while (sent == 0 && g_signals.load() == before) std::this_thread::yield();
  }

  struct sigaction previous {};
  PlatformFile readEnd;
  PlatformFile writeEnd;
};

TEST_F(PlatformFileSignals, ReadFullGathersShortReadsAcrossInterruptions) {
  constexpr std::size_t kPiece = 7;
  constexpr std::size_t kPieces = 24;
  Bytes sent;
  for (std::size_t i = 0; i < kPiece * kPieces; ++i) sent.push_back(static_cast<uint8_t>(i * 37));

  const long readCall = ShownNumberOf(false);
  std::atomic<pid_t> task{0};
  std::atomic<bool> finished{false};
  Bytes received(sent.size() + 1, 0); // one byte more: the read ends at the end of the file
  bool read = false;
  std::size_t got = 0;
  std::thread reader([&] {
    task = static_cast<pid_t>(syscall(SYS_gettid));
    read = ReadFull(readEnd.Get(), received.data(), received.size(), got);
    finished = true;
  });
  while (task.load() == 0) std::this_thread::yield();

  Blocked state = Blocked::kYes;
  for (std::size_t piece = 0; piece < kPieces && state == Blocked::kYes; ++piece) {
    state = WaitUntilBlocked(task, readCall, readEnd.Get(), finished);
    if (state != Blocked::kYes) break;
    Interrupt(reader); // nothing has come: the read fails with EINTR and must be made again
    state = WaitUntilBlocked(task, readCall, readEnd.Get(), finished);
    std::size_t written = 0;
    EXPECT_TRUE(WriteAll(writeEnd.Get(), sent.data() + piece * kPiece, kPiece, written));
  }
  if (state == Blocked::kYes) state = WaitUntilBlocked(task, readCall, readEnd.Get(), finished);
  // The end of the file ends the read, also one that went wrong.
  EXPECT_TRUE(writeEnd.Close());
  reader.join();
  if (state == Blocked::kUnobservable)
    GTEST_SKIP() << "the blocked system call of a thread cannot be observed here";
  EXPECT_EQ(state, Blocked::kYes) << "the read ended before all the pieces came";
  EXPECT_TRUE(read);
  ASSERT_EQ(got, sent.size());
  received.resize(got);
  EXPECT_EQ(received, sent);
}

TEST_F(PlatformFileSignals, WriteAllCompletesShortWritesAcrossInterruptions) {
  // The smallest pipe the system allows fills soonest; the default one only takes longer.
  fcntl(static_cast<int>(writeEnd.Get()), F_SETPIPE_SZ, 4096);
  Bytes sent(256 * 1024);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 131 + i / 4096);

  // The writer closes its end when it is done, so that the reads here see the end of the file.
  const long writeCall = ShownNumberOf(true);
  PlatformFile out = std::move(writeEnd);
  const NativeFile outFile = out.Get();
  std::atomic<pid_t> task{0};
  std::atomic<bool> finished{false};
  bool wrote = false;
  bool closed = false;
  std::size_t written = 0;
  std::thread writer([&] {
    task = static_cast<pid_t>(syscall(SYS_gettid));
    wrote = WriteAll(outFile, sent.data(), sent.size(), written);
    closed = out.Close();
    finished = true;
  });
  while (task.load() == 0) std::this_thread::yield();

  Bytes received;
  uint8_t chunk[4096];
  int interruptions = 0;
  Blocked state = Blocked::kYes;
  while (state == Blocked::kYes) {
    // Interrupted twice while the pipe is full: once after the call has moved bytes (a short
    // write), and once as it starts again with no room (EINTR). Then room is made.
    for (int i = 0; i < 2 && state == Blocked::kYes; ++i) {
      state = WaitUntilBlocked(task, writeCall, outFile, finished);
      if (state == Blocked::kYes) {
        Interrupt(writer);
        ++interruptions;
      }
    }
    std::size_t got = 0;
    EXPECT_TRUE(ReadAvailable(readEnd.Get(), chunk, sizeof chunk, got));
    received.insert(received.end(), chunk, chunk + got);
  }
  // The rest, up to the end of the file (also what an unobservable writer still holds).
  Bytes rest(sent.size());
  std::size_t got = 0;
  EXPECT_TRUE(ReadFull(readEnd.Get(), rest.data(), rest.size(), got));
  received.insert(received.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(got));
  writer.join();
  if (state == Blocked::kUnobservable)
    GTEST_SKIP() << "the blocked system call of a thread cannot be observed here";

  EXPECT_GT(interruptions, 0);
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(closed);
  EXPECT_EQ(written, sent.size());
  EXPECT_EQ(received, sent);
}

} // namespace
