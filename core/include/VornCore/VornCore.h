// Umbrella header of VornCore: every public header of the library.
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

// Data objects
#include <VornCore/data.h>
#include <VornCore/data_manager.h>
#include <VornCore/profiler.h>
#include <VornCore/time.h>
#include <VornCore/unique_id.h>

// Storage and compression
#include <VornCore/compressor.h>
#include <VornCore/storage.h>
