// The library's load and unload sequences. The platform's entry point (one source file per
// platform) calls them once each: AttachLibrary when the library is loaded, DetachLibrary when it
// is unloaded or the process ends.
#pragma once

namespace VornCore::detail {

void AttachLibrary();
void DetachLibrary();

} // namespace VornCore::detail
