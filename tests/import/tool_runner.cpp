// tool_runner TEMPORARY PROGRAM [ARGUMENTS...]: runs PROGRAM with the variable that names its
// temporary folder (TMPDIR; on Windows TMP, which GetTempPathA reads first) set to TEMPORARY, or
// removed when TEMPORARY is "-", and exits with its status. Started by root on a POSIX system, it
// runs PROGRAM as the user nobody: root passes every permission check, so a test of a refused
// permission runs the program as someone the check applies to. The test that starts this keeps
// its own temporary folder, which it needs to run programs at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  if (argc < 3) return 126;
  const bool unset = std::strcmp(argv[1], "-") == 0;
#ifdef _WIN32
  // "TMP=" alone removes the variable.
  std::string assignment = std::string("TMP=") + (unset ? "" : argv[1]);
  if (_putenv(&assignment[0]) != 0) return 126;
  // The paths come from the build host: under Wine its root is the Z: drive.
  std::string program = argv[2];
  if (!program.empty() && program[0] == '/') program = "Z:" + program;
  argv[2] = &program[0];
  // The arguments hold no blanks: _spawnv passes them on as they are.
  const intptr_t status = _spawnv(_P_WAIT, argv[2], argv + 2);
  if (status < 0) std::perror("tool_runner: _spawnv");
  return status < 0 ? 127 : static_cast<int>(status);
#else
  if (unset ? unsetenv("TMPDIR") != 0 : setenv("TMPDIR", argv[1], 1) != 0) return 126;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
      std::perror("tool_runner");
      return 126;
    }
  }
  execv(argv[2], argv + 2);
  std::perror("tool_runner: execv");
  return 127;
#endif
}
