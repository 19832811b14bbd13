// The numbers by which the platform names the running process and its threads, behind one small
// interface: each platform implements it in one source file
// (core/base/<platform>/platform_process.cpp).
#pragma once

#include <cstdint>

namespace VornCore::detail {

// The process's id, as the system's tools show it.
uint64_t CurrentProcessId();

// The calling thread's id, as the system's tools and debuggers show it; unique among the
// process's live threads (an ended thread's id may be given again to a new one).
uint64_t CurrentThreadId();

} // namespace VornCore::detail
