// Umbrella header of VornCore: every public header of the library.
#pragma once

#include <VornCore/export.h>

// Runtime frame
#include <VornCore/allocator.h>
#include <VornCore/log.h>
#include <VornCore/message_box.h>


// Math and geometry
#include <VornCore/geometry.h>
#include <VornCore/keys.h>
#include <VornCore/matrix.h>
#include <VornCore/prs.h>
#include <VornCore/quaternion.h>
#include <VornCore/vector.h>
