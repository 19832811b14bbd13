// The traps of the design that surprise a new user, each shown and checked.
#include <VornCore/VornCore.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace VornCore;

namespace {

bool Report(const char* what, bool holds) {
  std::printf("%-66s %s\n", what, holds ? "yes" : "FAILED");
  return holds;
}

} // namespace

int main() {
  DisableMessageBoxOnCriticalLog();
  bool ok = true;

  // 1. One cursor for writing and reading: the used size of the last cell is both.
  CIOStorage values;
  values.Store(7).Store(8).Store(9);
  int atCursor = values.GetInt(); // reads past the 12 bytes written: zeros
  ok &= Report("a read right after writing reads past the content (0, size 16)",
               atCursor == 0 && values.GetSize() == 16);
  values.Reset(0); // back to the start; the size is now 0, the bytes are still there
  int first = values.GetInt();
  ok &= Report("after Reset(0) the values come back, the size counts what was read",
               first == 7 && values.GetSize() == 4);
  values.Store(42); // writes at the cursor: over the 8
  values.Reset(4);
  ok &= Report("a write after a read overwrites the next value", values.GetInt() == 42);

  // 2. Readers see only the last cell: 2000 ints fill a 4096-byte cell and part of a second.
  CIOStorage many;
  for (int i = 0; i < 2000; ++i) many.Store(i);
  CIOStorage copy(many); // a copy is collapsed into one cell: it reads from the start
  many.Reset(0);
  ok &= Report("Reset(0) on a storage of two cells reads the second cell (1024)",
               many.GetInt() == 1024);
  copy.Reset(0);
  ok &= Report("a copy (one cell) reads from the first value (0)", copy.GetInt() == 0);

  // 3. Texts are stored without their zero (and without a length).
  CIOStorage texts;
  texts.Store("ab").Store("cd");
  texts.Reset(0);
  ok &= Report("Store(\"ab\"), Store(\"cd\") read back as one text \"abcd\"",
               std::strcmp(reinterpret_cast<const char*>(texts.GetString()), "abcd") == 0);

  // 4. long is stored as 4 bytes, even where it has 8: store a 64-bit value as a long long.
  const long big = static_cast<long>(INT64_C(5000000000));
  CIOStorage wide;
  wide.Store(big);
  unsigned int stored = wide.GetSize();
  wide.Reset(0);
  ok &= Report("Store(long 5000000000) keeps 4 bytes: GetLong() gives 705032704",
               stored == 4 && wide.GetLong() == 705032704L);

  // 5. String comparison ignores the case of ASCII letters; FuzzyCompare does not.
  ok &= Report("String(\"Mesh\") == \"MESH\", but FuzzyCompare gives 25, not 100",
               String("Mesh") == "MESH" && String("Mesh").FuzzyCompare("MESH") == 25);

  // 6. A default CQuat is (0, 0, 0, 0), not the identity; a default CMatrix4 is the identity.
  CQuat none;
  CMatrix4 fromNone = none.GetMatrix();
  ok &=
      Report("CQuat() makes a matrix of NaNs, CQuat(0, 0, 0, 1) the identity",
             std::isnan(fromNone.m[0]) && CQuat(0.0f, 0.0f, 0.0f, 1.0f).GetMatrix() == CMatrix4());

  // 7. Results in a shared static buffer are overwritten by the next call.
  const char* tree = ChangeExtension("Models/Tree.PCB", "bin");
  String kept(tree); // copy what you keep
  const char* rock = ChangeExtension("rock.pcb", "bin");
  ok &= Report("ChangeExtension's second result overwrites the first",
               tree == rock && std::strcmp(tree, "rock.bin") == 0 && kept == "models/tree.bin");

  // 8. A file that cannot be opened loads as one empty cell of 4096 zero bytes.
  CIOStorage missing("missing.bin");
  ok &= Report("LoadFile of a missing file reads zeros: test FileExists first",
               missing.GetCellMaxSize() == 4096 && missing.GetDword() == 0 &&
                   !FileExists("missing.bin"));

  std::printf("traps: %s\n", ok ? "all as described" : "FAILED");
  return ok ? 0 : 1;
}
