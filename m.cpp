/*
 * Chains two Add calls, then Out, and exits with a.n.
 */
#include "a.h"
// The second Add runs on whatever the first returns.
int main() { Arr<int> a; a.Add(1).Add(2); a.Out(); return a.n; }
