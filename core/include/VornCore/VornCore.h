// Umbrella header of VornCore: every public header of the library.
//
// Threads. The library starts none of its own; a host may call it from any number of threads, with
// the standard library's rule: different objects may be used on different threads at once, one
// object may be read by several threads at once, and a change needs the object to itself. Each
// header's overview says what holds for its family; in short:
//
//   Log, LogWarning, LogError, switches, boxes      safe from any thread; lines whole, none lost,
//                                                   one thread's lines in order
//   SetLogHandler                                   safe from any thread; the handler is called
//                                                   on each logging thread, so it must be too
//   CProfilerManager::StartTrace, StopTrace         safe from any thread, also while others time
//   UniqueID::Generate, constructing a CData        safe: counters taken atomically
//   String, Array, CArrayInt, CArrayByte            separate objects safe; one object: readers
//                                                   together, a writer alone
//   CIOStorage, CCustomFile                         separate objects safe; one object: one thread
//   ChangeExtension, RemoveExtension,               result buffer per thread, valid until the
//   GetCurDirectory, CCustomFile::GetString         same function's next call on that thread
//   CCompressor, math value types                   safe: no state of their own
//   SetAllocator                                    before other threads start; the allocator
//                                                   must be safe from several threads
//   search paths, data managers, ProfilerManager    single-threaded by design: one thread at a
//   (registering, adding, finding; constructing     time
//   and destroying profilers)
#pragma once

#include <VornCore/export.h>

// Runtime frame
#include <VornCore/allocator.h>
#include <VornCore/log.h>
#include <VornCore/message_box.h>

// Containers and text
#include <VornCore/array.h>
#include <VornCore/int_arrays.h>
#include <VornCore/string.h>

// Math and geometry
#include <VornCore/geometry.h>
#include <VornCore/keys.h>
#include <VornCore/math_arrays.h>
#include <VornCore/matrix.h>
#include <VornCore/prs.h>
#include <VornCore/quaternion.h>
#include <VornCore/vector.h>

// Files
#include <VornCore/custom_file.h>
#include <VornCore/file_api.h>
#include <VornCore/file_names.h>
#include <VornCore/paths.h>
#include <VornCore/whole_file.h>

// Data objects
#include <VornCore/data.h>
#include <VornCore/data_manager.h>
#include <VornCore/profiler.h>
#include <VornCore/time.h>
#include <VornCore/unique_id.h>

// Storage and compression
#include <VornCore/compressor.h>
#include <VornCore/storage.h>
#include <VornCore/storage_reader.h>
#include <VornCore/storage_writer.h>
