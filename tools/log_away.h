// The dump tool leaves the log of the directory it runs in alone. VornCore opens "Vorn.log" in the
// current directory while it loads, before main runs, and its first line truncates the log that a
// host keeps there (run from a game's directory, the tool would wipe the game's log). So the
// library is loaded in a new private directory, where it opens its log; main then switches the
// log off, returns to the starting directory and the private one goes, log and all.
//
// When the process cannot move there, the tool does not run: it says why and exits with
// kNoPrivateDirectoryStatus before the library could open a log.
//
// How the process gets there is the platform's (one source per platform): on POSIX systems the
// program's pre-initialisation functions, which run before the libraries' initialisation, move
// it; on Windows, where a DLL's entry point runs before any code of the program, the program
// vorn-pcb-dump is a launcher that starts the dumper in the private directory and removes the
// directory when the dumper has ended.
#pragma once

// The exit status of a tool that does not run because it found no way into a private directory
// (it says why on standard error). It then has touched no Vorn.log.
constexpr int kNoPrivateDirectoryStatus = 3;

// Switches the log off and returns to the starting directory; the arguments that only served the
// way there are taken off argc and argv. False when the starting directory cannot be entered again
// (the log is off all the same).
bool ReturnFromTheLog(int& argc, char**& argv);
