// The dump tool leaves the log of the directory it runs in alone. VornCore opens "Vorn.log" in the
// current directory while it loads, before main runs, and its first line truncates the log that a
// host keeps there (run from a game's directory, the tool would wipe the game's log). So the
// library is loaded in a new private directory, where it opens its log; main then switches the
// log off, returns to the starting directory and the private one goes, log and all.
//
// How the process gets there is the platform's (one source per platform): on POSIX systems the
// program's pre-initialisation functions, which run before the libraries' initialisation, move
// it; on Windows, where a DLL's entry point runs before any code of the program, the program
// vorn-pcb-dump is a launcher that starts the dumper in the private directory and removes the
// directory when the dumper has ended.
#pragma once

// Switches the log off and returns to the starting directory; the arguments that only served the
// way there are taken off argc and argv. False when the starting directory cannot be entered again.
bool ReturnFromTheLog(int& argc, char**& argv);
