// A host process for the log lines of data objects and managers. The tests of the data objects
// run side by side in one directory, each writing the same Vorn.log, so lines that must be read
// back exactly are written by this program in a temporary directory of its own.
#include <VornCore/data.h>
#include <VornCore/log.h>
#include <VornCore/profiler.h>

#include <cstdio>
#include <string>

namespace {

using namespace VornCore;

class TypedData : public CData {
public:
  TypedData(const char* name, unsigned int type) {
    SetName(name);
    m_dataType = type;
  }
};

int Scenario(const std::string& name) {
  DisableMessageBoxOnCriticalLog();
  Log("start\n");
  if (name == "wrong_releases") {
    TypedData data("mesh", 7);
    TypedData stranger("ghost", 3);
    data.DecUserRef(&stranger);
    data.IncUserRef(&data);
    data.DecUserRef(&stranger);
    std::printf("removed=%d\n", data.RemoveUser(&stranger));
    std::printf("users=%d\n", data.GetNumUsers());
  } else if (name == "manager_copy") {
    CProfiler* kept = new CProfiler;
    kept->SetName("kept");
    CProfilerManager* assigned = new CProfilerManager;
    Log("before copies\n");
    CProfilerManager* copy = new CProfilerManager(*ProfilerManager);
    *assigned = *ProfilerManager;
    Log("after copies\n");
    delete copy;
    delete assigned;
    std::printf("kept=%d\n", ProfilerManager->GetData(String("kept")) == kept);
  } else {
    return 2;
  }
  Log("end\n");
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int result = Scenario(argv[1]);
  std::fflush(stdout);
  return result;
}
