// The whole-file writes that the crash tests kill part-way, each run by the crash probe (a child
// process that dies at a chosen fault point) and by the test itself: a save with
// CIOStorage::ExportToDisk, a model saved with PCBWriter::Save, a copy over an existing file and a
// move between two file systems. Each works in one directory, on the files that PrepareCrashFiles
// leaves there.
#pragma once

#include <string>

namespace VornTest {

// The names the operations use in their directory.
constexpr char kCrashSource[] = "source.bin";    // the file copied and moved
constexpr char kCrashTarget[] = "target.sav";    // the file saved over and copied over
constexpr char kCrashMoved[] = "moved.bin";      // the new name of the moved file
constexpr char kCrashLinked[] = "data/real.sav"; // where a linked target leads
constexpr char kCrashOldBytes[] = "the previous save\n";

// Whether the operation moves (its source must stay whole, its target must not be replaced).
bool CrashOperationMoves(const std::string& operation);

// Fills directory with the operation's files: the source, and the target holding the old bytes.
// With linked, the target is a symbolic link to data/real.sav, which holds them.
void PrepareCrashFiles(const std::string& directory, bool linked);

// Runs "export", "pcb", "copy" or "move" in directory; the operation's result. A move is made as
// between two file systems: the caller has every plain rename refused with EXDEV.
bool RunCrashOperation(const std::string& operation, const std::string& directory);

} // namespace VornTest
