// A small host: writes to the log, builds and searches strings and arrays, and says what it did.
#include <VornCore/VornCore.h>

#include <cstdio>

using namespace VornCore;

int main() {
  // An unattended host: errors and warnings go to the log only, never to a blocking box.
  DisableMessageBoxOnCriticalLog();
  Log("vorn-hello started\n");

  String greeting("Hello");
  greeting += ", ";
  greeting += String("Vorn");
  std::printf("built \"%s\" (%u characters)\n", greeting.Get(), greeting.GetLength());

  Array<String> names;
  names.Add("Mesh").Add("Material").Add("Light");
  std::printf("names: %d, \"material\" found at %d (case ignored)\n", names.Size(),
              names.Find("material"));

  Array<int> numbers;
  for (int i = 10; i > 0; --i) numbers.Add(i * 3 % 7);
  numbers.Sort([](int a, int b) { return a - b; });
  std::printf("sorted:");
  for (int i = 0; i < numbers.Size(); ++i) std::printf(" %d", numbers[i]);
  std::printf("\n");

  String value("0x1f");
  int parsed = 0;
  bool decimal = value.IsDecimal(&parsed);
  std::printf("\"%s\" is decimal: %s, value %d\n", value.Get(), decimal ? "yes" : "no", parsed);
  std::printf("similarity of \"Hello\" and \"hello\": %u%%\n",
              String("Hello").FuzzyCompare("hello"));

  CArrayByte bytes;
  bytes.Add("CHNKdata", 8);
  String tag("CHNK");
  std::printf("byte array of %d bytes starts with CHNK: %s\n", bytes.Size(),
              bytes.CheckChunk(tag, 0) ? "yes" : "no");

  Log("vorn-hello wrote %d names\n", names.Size());
  std::printf("log written to Vorn.log\n");
  return 0;
}
