// The message box of Windows: MessageBoxA without owner window.
#include "base/platform_dialog.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace VornCore::detail {

bool ShowSystemDialog(const char* text, const char* caption, unsigned int style) {
  // Only the button and icon bits are passed on; the box stays on top of the host's windows,
  // which it does not know.
  const UINT kept = static_cast<UINT>(style) & (MB_TYPEMASK | MB_ICONMASK);
  return MessageBoxA(nullptr, text, caption, kept | MB_TASKMODAL | MB_SETFOREGROUND) != 0;
}

} // namespace VornCore::detail
