// String::IsFile: the platform layer's rule of what a file is, the one FileExists applies too, so
// that the two can never disagree (a directory, for one, is no file to either).
#include <VornCore/string.h>

#include "base/platform_file.h"

namespace VornCore {

bool String::IsFile() const { return Get() != nullptr && detail::IsFile(Get()); }

} // namespace VornCore
