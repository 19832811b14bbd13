// A FIFO for the loading tests. Opening a FIFO for reading the ordinary way waits for a writer, so
// a loader that did would hang; calls on one therefore run through ReturnsWithoutAWriter, which
// bounds them with a timeout and then lets a waiting call go on.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef _WIN32 // Windows has no FIFOs in its file system
namespace VornTest {

// Makes a FIFO at path (inside a test's own temporary directory); false when it cannot.
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

// Runs call on a thread of its own and tells whether it returned within the timeout while no one
// wrote to the FIFO at fifo. A call still waiting then is released: the FIFO is opened for writing
// and closed again, as often as needed, so that every open of it returns and the call ends before
// this returns false.
template <class Call>
bool ReturnsWithoutAWriter(const std::string& fifo, Call call,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(timeout) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    // Refused (ENXIO) until a reader has it open: then the reader's open returns, and its reads
    // see the end of the file once this writer is gone.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
  done.get();
  return false;
}

} // namespace VornTest
#endif
