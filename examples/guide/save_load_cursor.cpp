// The save and load of save_load.cpp through the cursor objects, which keep the cursor in
// registers while they write and read, with a mesh's points stored and read as one array.
#include <VornCore/VornCore.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace VornCore;

struct SceneObject {
  String name;
  CVector3 position;
  CQuat rotation;
  int hitPoints = 0;
  std::vector<CVector3> points; // the mesh's points
};

constexpr char kMarker[] = "SCN2";
constexpr unsigned int kVersion = 2;

// The storage's content: marker, version, block size and block.
void Save(const std::vector<SceneObject>& scene, CIOStorage& out) {
  CStorageWriter writer(out); // takes the storage's cursor
  writer.Store(kMarker).Store(kVersion);
  writer.Store(0);      // the block's size: a placeholder
  writer.PushAddress(); // the storage's own address stack
  unsigned int blockStart = writer.GetSize();
  writer.Store(static_cast<int>(scene.size()));
  for (const SceneObject& object : scene) {
    writer.Store(object.name).Store('\0');
    writer.Store(object.position).Store(object.rotation).Store(object.hitPoints);
    writer.Store(static_cast<unsigned int>(object.points.size()));
    writer.StoreVector3s(object.points.data(), static_cast<unsigned int>(object.points.size()));
  }
  writer.PopAddressAndStore(static_cast<int>(writer.GetSize() - blockStart));
} // the writer hands the cursor back to out here

bool Load(CIOStorage& in, std::vector<SceneObject>& scene) {
  if (in.GetChunk(kMarker) == nullptr) return false;
  CStorageReader reader(in); // takes the cursor just after the marker
  if (reader.GetDword() != kVersion) return false;
  int blockSize = reader.GetInt();
  unsigned int blockStart = reader.GetCellUsedSize();
  int count = reader.GetInt();
  for (int i = 0; i < count && !reader.HasOverrun(); ++i) {
    SceneObject object;
    object.name = reinterpret_cast<const char*>(reader.GetString());
    object.position = reader.GetVector3(); // values, not references into the storage
    object.rotation = reader.GetQuat();
    object.hitPoints = reader.GetInt();
    unsigned int points = reader.GetDword();
    if (points > reader.GetCellRemainingSize() / 12) return false; // a damaged count
    object.points.resize(points);
    reader.GetVector3s(object.points.data(), points);
    scene.push_back(object);
  }
  return !reader.HasOverrun() &&
         reader.GetCellUsedSize() - blockStart == static_cast<unsigned int>(blockSize);
}

int main() {
  DisableMessageBoxOnCriticalLog();
  std::vector<SceneObject> scene(2);
  scene[0].name = "Crate.001";
  scene[0].position = CVector3(-1.0f, 0.0f, 2.5f);
  scene[0].rotation = CQuat(0.0f, 0.0f, 0.0f, 1.0f);
  scene[0].hitPoints = 40;
  scene[0].points = {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(1, 1, 0)};
  scene[1].name = "Lamp";
  scene[1].position = CVector3(2.25f, 3.0f, 0.5f);
  scene[1].rotation = AngToQuat(CVector3(0.0f, 90.0f, 0.0f));
  scene[1].hitPoints = 5;

  CIOStorage out;
  Save(scene, out);
  unsigned int size = out.GetSize();
  CIOStorage in;
  in.LoadBuffer(out.Collapse(), size); // one block, read back from its start
  std::vector<SceneObject> loaded;
  bool ok = Load(in, loaded) && loaded.size() == scene.size();
  for (size_t i = 0; ok && i < scene.size(); ++i) {
    const SceneObject& a = scene[i];
    const SceneObject& b = loaded[i];
    ok = std::strcmp(a.name.Get(), b.name.Get()) == 0 && a.position == b.position &&
         a.rotation == b.rotation && a.hitPoints == b.hitPoints && a.points == b.points;
    std::printf("%s: %d hit points, %u points\n", b.name.Get(), b.hitPoints,
                static_cast<unsigned int>(b.points.size()));
  }
  std::printf("save and load through the cursor objects: %s (%u bytes)\n", ok ? "ok" : "FAILED",
              size);
  return ok ? 0 : 1;
}
