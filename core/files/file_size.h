// The size GetFileSize reports, measured on a file already open: CCustomFile::Load measures the
// file it reads instead of opening its name a second time.
#pragma once

#include "base/platform_file.h"

#include <cstdint>

namespace VornCore::detail {

// What GetFileSize says of a file whose size cannot be told.
constexpr uint32_t kUnknownFileSize = 4294967295u;

// Where the open file ends, up to 2147483647 bytes; kUnknownFileSize for a larger file and for one
// that cannot seek to its end (a FIFO).
uint32_t ReportedFileSize(NativeFile file);

} // namespace VornCore::detail
