// Umbrella header of VornPCB: the model file's records, format constants, loader and writer.
#pragma once

#include <VornPCB/export.h>
#include <VornPCB/format.h>
#include <VornPCB/loader.h>
#include <VornPCB/records.h>
#include <VornPCB/writer.h>
