// Umbrella header of VornCore: every public header of the library.
#pragma once

#include <VornCore/export.h>

// Runtime frame
#include <VornCore/allocator.h>
#include <VornCore/log.h>
#include <VornCore/message_box.h>

