/*
 * Instantiates Arr<int> explicitly, with BUILD defined before a.h is read.
 */
#define BUILD
#include "a.h"
template class API Arr<int>;
