// The log's own teardown, for the library's unload hook.
#pragma once

namespace VornCore {
namespace detail {

// Closes the log stream, if open. A later line would open the file afresh and truncate it.
void CloseLogStream();

} // namespace detail
} // namespace VornCore
