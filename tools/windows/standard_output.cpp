// The C runtime's stream modes: _O_BINARY stops the translation of line feeds to CR LF.
#include "standard_output.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool MakeStandardOutputBinary() {
  std::fflush(stdout);
  return _setmode(_fileno(stdout), _O_BINARY) != -1;
}
