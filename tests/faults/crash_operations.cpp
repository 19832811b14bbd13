#include "faults/crash_operations.h"

#include "pcb/sample_model.h"
#include "support/process.h"

#include <VornCore/VornCore.h>
#include <VornPCB/VornPCB.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace VornTest {
namespace {

// Bytes that differ from offset to offset, so that a piece of one file in another shows.
std::string Pattern(std::size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 24);
  return bytes;
}

} // namespace

bool CrashOperationMoves(const std::string& operation) { return operation == "move"; }

void PrepareCrashFiles(const std::string& directory, bool linked) {
  // Three blocks of the copy's buffer and a short one.
  WriteFile(directory + "/" + kCrashSource, Pattern(3 * 65536 + 777, 1));
  if (!linked) {
    WriteFile(directory + "/" + kCrashTarget, kCrashOldBytes);
    return;
  }
#ifndef _WIN32
  MakeDirectory(directory + "/data");
  WriteFile(directory + "/" + kCrashLinked, kCrashOldBytes);
  if (symlink(kCrashLinked, (directory + "/" + kCrashTarget).c_str()) != 0) std::perror("symlink");
#endif
}

bool RunCrashOperation(const std::string& operation, const std::string& directory) {
  const std::string target = directory + "/" + kCrashTarget;
  const std::string source = directory + "/" + kCrashSource;
  if (operation == "export") {
    // Several cells, each written with a call of its own.
    VornCore::CIOStorage storage;
    const std::string bytes = Pattern(20000, 2);
    storage.Store(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return storage.ExportToDisk(target.c_str(), nullptr);
  }
  if (operation == "pcb") {
    VornPCB::PCBWriter writer;
    AddTwoPerList(writer);
    return writer.Save(target.c_str());
  }
  if (operation == "copy") {
    return VornCore::VornCopyFile(VornCore::String(source.c_str()),
                                  VornCore::String(target.c_str()), true);
  }
  if (operation == "move") {
    const std::string moved = directory + "/" + kCrashMoved;
    return VornCore::MoveFileA(VornCore::String(source.c_str()), VornCore::String(moved.c_str()));
  }
  return false;
}

} // namespace VornTest
