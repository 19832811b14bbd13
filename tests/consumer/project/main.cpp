// An outside program that uses the installed package the way the README shows.
#include <VornCore/VornCore.h>

#include <cstdio>

int main() {
  VornCore::DisableMessageBoxOnCriticalLog();
  VornCore::Log("consumer started\n");

  VornCore::String name("Consumer");
  name += '-';
  name += 7;
  VornCore::Array<VornCore::String> names;
  names.Add(name).Add("second");
  VornCore::CArrayInt counts;
  counts.Add(3);
  VornCore::CArrayByte bytes;
  bytes.Add("VORN", 4);

  bool ok = names.Size() == 2 && names.Find("CONSUMER-7") == 0 && counts[0] == 3u &&
            bytes.Size() == 4;
  std::printf("%s\n", ok ? "consumer ok" : "consumer FAILED");
  return ok ? 0 : 1;
}
