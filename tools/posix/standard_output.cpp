// POSIX streams make no difference between text and binary mode.
#include "standard_output.h"

bool MakeStandardOutputBinary() { return true; }
