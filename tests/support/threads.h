// Threads released together, so that their work overlaps as much as it can.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace VornTest {

// Runs work(t) for t = 0 ... count - 1, each on a thread of its own, all let go at once; returns
// when every one has finished.
template <class Work> void RunTogether(int count, Work work) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t) {
    threads.emplace_back([t, &go, &work] {
      while (!go.load()) std::this_thread::yield();
      work(t);
    });
  }
  go.store(true);
  for (std::thread& thread : threads) thread.join();
}

// RunTogether of a round that reports what went wrong as a text (empty when all was well): each
// thread's report, in the order of the threads.
template <class Round> std::vector<std::string> ReportsOfThreads(int count, Round round) {
  std::vector<std::string> reports(static_cast<std::size_t>(count));
  RunTogether(count,
              [&reports, &round](int t) { reports[static_cast<std::size_t>(t)] = round(t); });
  return reports;
}

} // namespace VornTest
