// The log and its file. The library opens "Vorn.log" in the current directory while it loads,
// before main runs: its opening banner is the first line, which truncates the log of an earlier
// run. Every line is flushed at once. Warnings and errors also raise a message box while the box
// switch is on.
#include <VornCore/VornCore.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace VornCore;

namespace {

// A host with a window shows a dialog here; the default handler writes "caption: text" to
// standard error and returns at once.
void PrintBox(const char* text, const char* caption, unsigned int style) {
  std::printf("box %s (style %u): %s\n", caption, style, text);
}

// An in-game console keeps the lines the log hands it. The log calls it on each thread that logs,
// at the same time when several do, so the console takes a lock of its own.
struct Console {
  std::mutex lock;
  std::vector<std::string> lines;
};

void ToConsole(const char* line, unsigned length, void* user) {
  Console& console = *static_cast<Console*>(user);
  // The line as the file holds it: the stamp, the message and its line end ("\r\n" on Windows).
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  const std::lock_guard<std::mutex> hold(console.lock);
  console.lines.emplace_back(line, length);
}

} // namespace

int main() {
  std::string logName = std::string(GetCurDirectory()) + "Vorn.log"; // ends in the separator
  MessageBoxHandler previous = SetMessageBoxHandler(PrintBox);
  Console console;
  SetLogHandler(ToConsole, &console); // from here on every line also reaches the console

  Log("loading level %d\n", 3); // a printf format; the message brings its own line end
  LogWarning("texture %s not found,\nusing the default\n", "bark.png"); // log line, then box
  DisableMessageBoxOnCriticalLog(); // unattended from here on: the log only
  LogError("mesh %s is damaged\n", "crate");

  // The file stays where it was opened: a later change of directory does not move it.
  CreateDirectoryA("elsewhere");
  SetCurDirectory("elsewhere");
  Log("written from elsewhere\n");
  SetCurDirectory("..");
  bool stayed = !FileExists("elsewhere/Vorn.log");

  DisableLog();
  Log("never written\n"); // while off, nothing is formatted, opened or written
  EnableLog();
  SetMessageBoxHandler(previous);
  SetLogHandler(nullptr, nullptr); // before the console goes: no call reaches it after this
  std::printf("the console got %u lines, the last: %s\n",
              static_cast<unsigned>(console.lines.size()),
              console.lines.empty() ? "none" : console.lines.back().c_str());

  // Every line is stamped "[MM/DD/YY HH:MM:SS]  "; the banner comes first.
  std::printf("%s holds:\n", logName.c_str());
  FILE* log = std::fopen(logName.c_str(), "r");
  bool ours = false;
  char line[256];
  while (log != nullptr && std::fgets(line, sizeof line, log) != nullptr) {
    ours = ours || std::strstr(line, "loading level") != nullptr;
    if (ours) std::printf("  %s", line);
  }
  if (log != nullptr) std::fclose(log);
  std::printf("the log stayed in the first directory: %s\n", stayed ? "yes" : "FAILED");
  return ours && stayed ? 0 : 1;
}
