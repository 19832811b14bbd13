// POSIX systems have no message box of their own: a desktop's dialogs belong to its toolkit.
#include "base/platform_dialog.h"

namespace VornCore::detail {

bool ShowSystemDialog(const char*, const char*, unsigned int) { return false; }

} // namespace VornCore::detail
