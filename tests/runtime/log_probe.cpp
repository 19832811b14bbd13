// A host process for the log tests: each scenario must start in a fresh process, since the log
// stream is opened once per process. Boxes are reported on standard output as
// "BOX <caption> <style> [<text>]".
#include <VornCore/log.h>
#include <VornCore/message_box.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void PrintBox(const char* text, const char* caption, unsigned int style) {
  std::printf("BOX %s %u [%s]\n", caption, style, text);
  std::fflush(stdout);
}

int Scenario(const std::string& name, const char* arg) {
  using namespace VornCore;
  if (name == "defaults") {
    std::printf("log=%d box=%d\n", IsLogEnabled(), IsEnabledMessageBoxOnCriticalLog());
    return 0;
  }
  if (name == "plain") {
    Log("x\n");
    Log("%d files loaded\n", 3);
    return 0;
  }
  if (name == "switch") {
    DisableLog();
    Log("hidden\n");
    std::printf("log=%d\n", IsLogEnabled());
    EnableLog();
    Log("shown\n");
    return 0;
  }
  if (name == "severity") {
    SetMessageBoxHandler(&PrintBox);
    LogWarning("a\nb\n");
    LogError("%d%%\n", 100);
    LogError("%s\n", "50%d");
    return 0;
  }
  if (name == "independent_switches") {
    SetMessageBoxHandler(&PrintBox);
    Log("start\n");
    DisableLog();
    LogError("boxed only\n");
    EnableLog();
    DisableMessageBoxOnCriticalLog();
    LogError("logged only\n");
    LogWarning("logged only too\n");
    std::printf("box=%d\n", IsEnabledMessageBoxOnCriticalLog());
    return 0;
  }
  if (name == "default_box") {
    LogError("boom\n");
    return 0;
  }
  if (name == "system_box") {
    // The ready handler of the system's box; where there is none it writes the default's line.
    VornCore::SetMessageBoxHandler(&VornCore::SystemMessageBox);
    LogWarning("careful\n");
    return 0;
  }
  if (name == "long") {
    std::string text(20000, 'a');
    Log("%s\n", text.c_str());
    LogError("%s\n", text.c_str());
    Log("\nafter\n");
    return 0;
  }
  if (name == "unwritable_then_writable") {
    // Started inside a directory that no longer exists: the open fails even for root.
    Log("lost\n");
    if (arg == nullptr || chdir(arg) != 0) return 3;
    Log("found\n");
    return 0;
  }
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return Scenario(argv[1], argc > 2 ? argv[2] : nullptr);
}
