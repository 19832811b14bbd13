// The platform's own message box, behind one small interface: each platform implements it in one
// source file (core/base/<platform>/platform_dialog.cpp).
#pragma once

namespace VornCore::detail {

// Shows a modal box of the system, without owner window, and waits until it is closed. style has
// the Windows meaning (0 plain, 16 error icon, 48 warning icon). False, and nothing shown, where
// the platform has no such box.
bool ShowSystemDialog(const char* text, const char* caption, unsigned int style);

} // namespace VornCore::detail
