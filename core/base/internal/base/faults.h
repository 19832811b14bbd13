// Fault injection for the tests: every place where the library asks the heap for a block or the
// platform for a file operation that can fail for reasons outside the caller's control (a full
// disk, a failing device, a refused permission) is a fault point. A test can make any one of them
// fail, as the real call fails, and so walk a scenario through each of its failures in turn, or
// end the process there, as a crash or a kill does, and then look at what the files hold.
//
// Only the libraries' fault builds, which the fault sweeps link, define VORN_FAULT_INJECTION.
// Everywhere else FaultHere is a constant false that the compiler folds away with the branch it
// guards, so the shipped libraries hold no trace of the seam and pay nothing for it.
//
// The points and what a failure of each looks like to the code around it:
//   kAllocation  the block is not given: malloc, calloc and realloc return null (errno ENOMEM),
//                the throwing operator new raises std::bad_alloc, the nothrow one returns null
//   kOpen        open(2) returns -1 (errno EACCES unless the plan names another)
//   kRead        read(2) returns -1 having read nothing (EIO)
//   kWrite       write(2) returns -1 having written nothing (ENOSPC)
//   kRename      rename(2) or renameat2(2) of the caller's names (MoveFileA, MoveFileExA on
//                Windows) returns -1 with nothing renamed (EACCES)
//   kClose       close(2) releases the file as always but returns -1 (EIO), as a file system that
//                reports a failed write only at the close does
//   kSync        fsync(2) (FlushFileBuffers) returns -1 (EIO): the disk did not take the bytes
//   kCommit      the rename that puts a finished temporary file under its name (rename(2),
//                renameat2(2) or link(2); MoveFileExA) fails with nothing renamed (EACCES). Apart
//                from kRename, so that a test can refuse the moves between two file systems while
//                the renames inside one directory go on
//   kRemove      unlink(2) (DeleteFileA) fails with nothing removed (EACCES)
//   kMakeDirectory  mkdir(2) (CreateDirectoryA) fails with nothing made (EACCES)
// On Windows a failing point also sets the system's last error to the code nearest its errno.
// Plain malloc and the global operator new belong to the program, not to the library: the library
// marks its own malloc, calloc and realloc calls, and a test program that wants the library's
// operator new calls counted replaces the global operators and asks FaultHere in them.
#pragma once

#include <cstdint>

namespace VornCore::detail {

enum class FaultPoint : uint8_t {
  kAllocation,
  kOpen,
  kRead,
  kWrite,
  kRename,
  kClose,
  kSync,
  kCommit,
  kRemove,
  kMakeDirectory
};

// The exit status of a process that a plan ended at a fault point (FaultPlan::die).
constexpr int kFaultDeathStatus = 86;

#if defined(VORN_FAULT_INJECTION)

// Counts one call at a point of this kind on the calling thread and says whether the plan armed on
// it fails this one; if so errno holds the failure's reason.
bool FaultHere(FaultPoint point) noexcept;

constexpr uint32_t FaultBit(FaultPoint point) noexcept {
  return uint32_t{1} << static_cast<unsigned>(point);
}
constexpr uint32_t kFileFaultPoints =
    FaultBit(FaultPoint::kOpen) | FaultBit(FaultPoint::kRead) | FaultBit(FaultPoint::kWrite) |
    FaultBit(FaultPoint::kRename) | FaultBit(FaultPoint::kClose) | FaultBit(FaultPoint::kSync) |
    FaultBit(FaultPoint::kCommit) | FaultBit(FaultPoint::kRemove) |
    FaultBit(FaultPoint::kMakeDirectory);

// What fails while a plan is armed. The points of the kinds in counted are numbered from 1 in the
// order in which they are met; the one numbered failAt fails (none when failAt is 0, which only
// counts them). With die the numbered point does not fail: the process ends there, before the
// call, at once and with the status kFaultDeathStatus (std::_Exit: no stream is flushed, no
// destructor or exit handler runs), as a process that is killed ends. The kinds in alwaysFailing
// fail at every call, uncounted, with alwaysError.
struct FaultPlan {
  uint32_t counted = 0;
  uint64_t failAt = 0;
  int error = 0; // errno of the numbered failure; 0 picks the point's own (see above)
  bool die = false;
  uint32_t alwaysFailing = 0;
  int alwaysError = 0;
};

// Arms the plan on the calling thread, starting its count at 0; the points met on other threads are
// neither counted nor failed. Arming again replaces the plan.
void ArmFaults(const FaultPlan& plan) noexcept;
// Disarms the calling thread's plan and returns how many counted points it met.
uint64_t DisarmFaults() noexcept;
// Whether the numbered failure of the armed (or last disarmed) plan has happened.
bool FaultFired() noexcept;

// While one lives, nothing is counted or failed on the calling thread: for the work of a test that
// lies between the library calls it sweeps. Pauses nest.
class FaultPause {
public:
  FaultPause() noexcept;
  ~FaultPause();
  FaultPause(const FaultPause&) = delete;
  FaultPause& operator=(const FaultPause&) = delete;
};

#else

// Inlined also without optimisation, so that not even a debug build calls it.
[[gnu::always_inline]] constexpr bool FaultHere(FaultPoint) noexcept { return false; }

#endif

} // namespace VornCore::detail
