// The typical save and load: typed values into a storage, a block whose size is patched in once it
// is written, compression, a file found again through a search path, and the load, which finds the
// block by its marker and reads every value back.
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
};

constexpr char kMarker[] = "SCN1";
constexpr unsigned int kVersion = 1;

// The file: the raw size, then the zlib stream of marker, version, block size and block.
bool Save(const std::vector<SceneObject>& scene, const char* fileName) {
  CIOStorage out;
  out.Store(kMarker);  // the characters alone: no length, no terminating zero
  out.Store(kVersion); // an unsigned int: 4 bytes, little-endian
  out.Store(0);        // the block's size, not known yet: a placeholder
  out.PushAddress();   // remembers where the most recent value (the placeholder) starts
  unsigned int blockStart = out.GetSize();
  out.Store(static_cast<int>(scene.size()));
  for (const SceneObject& object : scene) {
    out.Store(object.name).Store('\0'); // the zero lets GetString find the end again
    out.Store(object.position).Store(object.rotation).Store(object.hitPoints);
  }
  out.PopAddressAndStore(static_cast<int>(out.GetSize() - blockStart)); // patches the placeholder

  unsigned int rawSize = out.GetSize();
  const char* raw = static_cast<const char*>(out.Collapse()); // one block, owned by out
  std::vector<char> packed(rawSize + rawSize / 1000 + 12);    // always room enough
  int packedSize = static_cast<int>(packed.size());
  if (!CCompressor::CompressZIP(packed.data(), &packedSize, raw, static_cast<int>(rawSize))) {
    return false;
  }
  CIOStorage file;
  file.Store(rawSize).Store(packed.data(), static_cast<unsigned int>(packedSize));
  return file.ExportToDisk(fileName);
}

// The largest raw block this format allows: a save of this game is far smaller, and a larger
// size read from a file is damage, not a save.
constexpr unsigned int kMaxRawSize = 64u << 20;
// A deflate stream expands at most 1032 times (258 bytes from one 2-bit code).
constexpr unsigned long long kMaxExpansion = 1032;

bool Load(const char* name, std::vector<SceneObject>& scene) {
  bool found = false;
  String path = FindFile(name, &found); // the name itself, then each registered path
  if (!found) return false;
  unsigned int fileSize = GetFileSize(path.Get());
  // The raw size, then a stream no longer than the largest raw block compresses to.
  if (fileSize < 4 || fileSize - 4 > kMaxRawSize + kMaxRawSize / 1000 + 12) return false;
  CIOStorage file(path.Get()); // the whole file in one cell, cursor at 0
  unsigned int rawSize = file.GetDword();
  unsigned int packedSize = fileSize - 4;
  // The stored size is a claim of the file: bound it before allocating what it asks for.
  if (rawSize > kMaxRawSize || rawSize > packedSize * kMaxExpansion) return false;
  std::vector<char> raw(rawSize);
  int rawLength = static_cast<int>(rawSize);
  if (!CCompressor::UncompressZIP(raw.data(), &rawLength,
                                  static_cast<const char*>(file.GetAddress()),
                                  static_cast<int>(packedSize)) ||
      rawLength != static_cast<int>(rawSize)) {
    return false; // a damaged stream, or one that holds another size than the file claims
  }

  CIOStorage in;
  in.LoadBuffer(raw.data(), static_cast<unsigned int>(rawLength));
  if (in.GetChunk(kMarker) == nullptr || in.GetDword() != kVersion) return false;
  int blockSize = in.GetInt();
  unsigned int blockStart = in.GetCellUsedSize(); // the cursor: bytes read so far
  int count = in.GetInt();
  for (int i = 0; i < count; ++i) {
    SceneObject object;
    object.name = reinterpret_cast<const char*>(in.GetString());
    object.position = in.GetVector3();
    object.rotation = in.GetQuat();
    object.hitPoints = in.GetInt();
    scene.push_back(object);
  }
  // A truncated block reads as zeros; the overrun flag tells it from a block of zeros.
  return !in.HasOverrun() &&
         in.GetCellUsedSize() - blockStart == static_cast<unsigned int>(blockSize);
}

// A damaged copy of a save: the first keep bytes of its stream behind the raw size claim, then
// zero bytes up to padTo bytes in all.
bool WriteDamaged(const char* from, const char* to, unsigned int claim, unsigned int keep,
                  unsigned int padTo) {
  unsigned int fileSize = GetFileSize(from);
  CIOStorage save(from);
  save.GetDword(); // the true raw size
  CIOStorage damaged;
  damaged.Store(claim).Store(save.GetAddress(), keep < fileSize - 4 ? keep : fileSize - 4);
  while (damaged.GetSize() < padTo) damaged.Store('\0');
  return damaged.ExportToDisk(to);
}

int main() {
  DisableMessageBoxOnCriticalLog();
  std::vector<SceneObject> scene(2);
  scene[0].name = "Crate.001";
  scene[0].position = CVector3(-1.0f, 0.0f, 2.5f);
  scene[0].rotation = CQuat(0.0f, 0.0f, 0.0f, 1.0f); // the identity: a default CQuat is all zeros
  scene[0].hitPoints = 40;
  scene[1].name = "Lamp";
  scene[1].position = CVector3(2.25f, 3.0f, 0.5f);
  scene[1].rotation = AngToQuat(CVector3(0.0f, 90.0f, 0.0f)); // Euler angles in degrees
  scene[1].hitPoints = 5;

  CreateDirectoryA("saves"); // and any missing directory above it
  if (!Save(scene, "saves/level1.sav")) {
    std::printf("save FAILED\n");
    return 1;
  }
  RegisterPath("saves");
  std::vector<SceneObject> loaded;
  bool ok = Load("level1.sav", loaded);
  ReleasePaths();

  ok = ok && loaded.size() == scene.size();
  for (size_t i = 0; ok && i < scene.size(); ++i) {
    const SceneObject& a = scene[i];
    const SceneObject& b = loaded[i];
    // strcmp: String's == ignores the letter case.
    ok = std::strcmp(a.name.Get(), b.name.Get()) == 0 && a.position == b.position &&
         a.rotation == b.rotation && a.hitPoints == b.hitPoints;
    std::printf("%s at (%g, %g, %g), %d hit points\n", b.name.Get(), b.position.x, b.position.y,
                b.position.z, b.hitPoints);
  }
  const unsigned int fileSize = GetFileSize("saves/level1.sav");
  std::printf("save and load: %s (%u bytes on disk)\n", ok ? "ok" : "FAILED", fileSize);

  // Damaged saves are refused before their claimed size is trusted, and a stream that holds
  // another size than the claim is refused after it.
  const unsigned int rawSize = CIOStorage("saves/level1.sav").GetDword();
  const unsigned int whole = fileSize - 4;
  const struct {
    const char* what;
    unsigned int claim, keep, padTo;
  } damages[] = {
      {"64 bytes claiming 4294967040", 0xFFFFFF00u, 60, 64},
      {"a claim beyond the format's limit", kMaxRawSize + 1, whole, 70000},
      {"a claim the stream cannot expand to", static_cast<unsigned int>(whole * kMaxExpansion + 1),
       whole, 0},
      {"a claim one byte above the stream's", rawSize + 1, whole, 0},
      {"a claim one byte below the stream's", rawSize - 1, whole, 0},
  };
  for (const auto& damage : damages) {
    std::vector<SceneObject> none;
    bool refused = WriteDamaged("saves/level1.sav", "saves/damaged.sav", damage.claim, damage.keep,
                                damage.padTo) &&
                   !Load("saves/damaged.sav", none);
    std::printf("damaged save, %s: %s\n", damage.what, refused ? "refused" : "LOADED");
    ok = ok && refused;
  }
  return ok ? 0 : 1;
}
