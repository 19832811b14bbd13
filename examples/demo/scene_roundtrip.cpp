// The typical save and load of a host: a small scene of named objects with identities,
// positions and rotations goes into a storage, out to a compressed file and back.
#include "demo.h"

#include <VornCore/VornCore.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <vector>

using namespace VornCore;

namespace VornDemo {
namespace {

// Stored as its four characters without the terminating zero, which is why the load steps back 4
// from the cursor to get the marker's offset.
constexpr char kMarker[] = "SCN1";
constexpr unsigned int kSceneVersion = 1;
constexpr char kDataDirectory[] = "data";

struct SceneObject {
  String name;
  UniqueID id;
  CVector3 position;
  CQuat rotation;
};

// A unit quaternion turning by degrees about the unit axis (x, y, z).
CQuat AxisAngle(float x, float y, float z, float degrees) {
  // A quaternion holds half the turn, so degrees are divided by 360 rather than 180: 90 degrees
  // gives 0.785 radians, and both s and w come to about 0.7071.
  double half = degrees * 3.14159265358979323846 / 360.0;
  float s = static_cast<float>(std::sin(half));
  return CQuat(x * s, y * s, z * s, static_cast<float>(std::cos(half)));
}

std::vector<SceneObject> MakeScene() {
  std::vector<SceneObject> scene(3);
  scene[0].name = "Camera";
  scene[0].position = CVector3(0.0f, 1.5f, -4.0f);
  scene[0].rotation = AxisAngle(0.0f, 1.0f, 0.0f, 90.0f);
  scene[1].name = "Lamp";
  scene[1].position = CVector3(2.25f, 3.0f, 0.5f);
  scene[1].rotation = AxisAngle(1.0f, 0.0f, 0.0f, 45.0f);
  scene[2].name = "Crate.001";
  scene[2].position = CVector3(-1.0f, 0.0f, 1e-3f);
  // The identity has to be spelled out, because a default CQuat is all zeros.
  scene[2].rotation = CQuat(0.0f, 0.0f, 0.0f, 1.0f);
  for (SceneObject& object : scene) object.id.Generate();
  return scene;
}

// Exact comparison suits a binary round trip, where the floats are never converted to text; a NaN
// component would compare as different.
bool SameVector(const CVector3& a, const CVector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameQuat(const CQuat& a, const CQuat& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Writes the scene: a text line, the marker, the version, the object block's size (a
// placeholder patched once the block is written), then the block itself.
unsigned int StoreScene(CIOStorage& out, std::vector<SceneObject>& scene) {
  // These 16 characters put the marker at offset 16; the load does not parse them, since GetChunk
  // searches for the marker.
  out.StoreASCII("Vorn demo scene\n");
  out.Store(kMarker);
  out.Store(kSceneVersion);
  out.Store(0);
  // Must directly follow the placeholder's Store: it remembers where the most recent value starts.
  out.PushAddress();
  // Taken after the placeholder, so the block size covers the object count and the objects but not
  // the size field itself.
  unsigned int blockStart = out.GetSize();
  out.Store(static_cast<int>(scene.size()));
  for (SceneObject& object : scene) {
    out.Store(object.name).Store('\0'); // the zero lets GetString read the name back in place
    out.Store(object.id).Store(object.position).Store(object.rotation);
  }
  unsigned int blockSize = out.GetSize() - blockStart;
  out.PopAddressAndStore(static_cast<int>(blockSize));
  return blockSize;
}

} // namespace

void RunSceneRoundTrip(Report& report) {
  report.Section("Save and load");
  std::vector<SceneObject> scene = MakeScene();

  CIOStorage out;
  unsigned int blockSize = StoreScene(out, scene);
  unsigned int rawSize = out.GetSize();
  // Storage may be spread over several cells, while the compressor needs one contiguous block. The
  // block belongs to out, which therefore has to live until the final comparison with the unpacked
  // bytes.
  const unsigned char* block = static_cast<const unsigned char*>(out.Collapse(nullptr));
  report.Line("stored %d objects: %u bytes, object block of %u bytes",
              static_cast<int>(scene.size()), rawSize, blockSize);

  // zlib's bound for one-shot compression, with room to spare.
  std::vector<unsigned char> packed(rawSize + rawSize / 1000 + 64);
  // Passed in as the buffer's capacity and replaced by the compressed length.
  int packedSize = static_cast<int>(packed.size());
  bool compressed = block != nullptr && CCompressor::CompressZIP(packed.data(), &packedSize, block,
                                                                 static_cast<int>(rawSize));
  if (!report.Check(compressed, "compressed %u bytes to %d", rawSize, packedSize)) {
    return;
  }

  // The file's name comes from the name utilities; it holds the raw size, then the stream.
  String fileName(ChangeExtension("Scene.Layout", "vsc"));
  String path(kDataDirectory);
  path += '/';
  path += fileName;
  // The result is ignored because the directory may exist already; if it can't be used, the export
  // below fails and is reported.
  mkdir(kDataDirectory, 0777);
  CIOStorage file;
  // Only the first packedSize bytes of packed are written, after a 4-byte raw size.
  file.Store(rawSize).Store(packed.data(), static_cast<unsigned int>(packedSize));
  if (!report.Check(file.ExportToDisk(path.Get(), nullptr), "wrote %s", path.Get())) return;

  // Reading back: the bare name is found through the registered path.
  RegisterPath(kDataDirectory);
  bool found = false;
  String where = FindFile(fileName.Get(), &found);
  // FindFile tries the bare name before the registered paths, so a file of the same name in the
  // current directory would be found first and fail this comparison.
  bool foundThere = found && std::strcmp(where.Get(), path.Get()) == 0;
  if (!report.Check(foundThere, "FindFile(\"%s\") found %s through the search path \"%s\"",
                    fileName.Get(), where.Get(), kDataDirectory)) {
    // Registered paths outlive this function, so this early exit has to release them too.
    ReleasePaths();
    return;
  }
  unsigned int fileSize = GetFileSize(where.Get());
  CIOStorage in;
  in.LoadFile(where.Get());
  ReleasePaths();
  // A file that can't be opened loads as an empty cell of 4096 bytes, so the cell size is compared
  // with the file's. More than 4 bytes are needed for the raw size and a stream after it.
  if (!report.Check(fileSize > 4 && in.GetCellMaxSize() == fileSize, "loaded %u bytes", fileSize)) {
    return;
  }
  // Moves the cursor past the 4-byte size, so that GetAddress below points at the start of the
  // zlib stream.
  unsigned int storedRawSize = in.GetDword();
  // Checked before the value is used to size the output buffer.
  if (!report.Check(storedRawSize == rawSize, "raw size %u recorded in the file", storedRawSize)) {
    return;
  }
  std::vector<unsigned char> raw(storedRawSize);
  int rawLength = static_cast<int>(storedRawSize);
  bool unpacked = CCompressor::UncompressZIP(raw.data(), &rawLength,
                                             static_cast<const unsigned char*>(in.GetAddress()),
                                             static_cast<int>(fileSize - 4));
  // The length is tested before memcmp runs, so the comparison covers only bytes that were really
  // unpacked.
  if (!report.Check(unpacked && rawLength == static_cast<int>(rawSize) &&
                        std::memcmp(raw.data(), block, rawSize) == 0,
                    "uncompressed %d bytes, equal to the collapsed storage", rawLength)) {
    return;
  }

  CIOStorage back;
  back.LoadBuffer(reinterpret_cast<char*>(raw.data()), static_cast<unsigned int>(rawLength));
  void* afterMarker = back.GetChunk(kMarker);
  // GetChunk leaves the cursor just behind the marker: with the cursor at 20, the marker starts at
  // 16.
  unsigned int markerOffset = back.GetCellUsedSize() - 4;
  if (!report.Check(afterMarker != nullptr, "marker \"%s\" found at offset %u", kMarker,
                    markerOffset)) {
    return;
  }
  unsigned int version = back.GetDword();
  int storedBlockSize = back.GetInt();
  // Mirrors blockStart in StoreScene: after the size field, before the count.
  unsigned int readStart = back.GetCellUsedSize();
  int count = back.GetInt();
  report.Check(version == kSceneVersion, "scene version %u", version);
  // A wrong count ends the load, as the loop below reads one record per original object; a wrong
  // version is only recorded as a failure.
  if (!report.Check(count == static_cast<int>(scene.size()), "%d objects", count)) return;

  int same = 0;
  for (SceneObject& object : scene) {
    // The fields are read in separate statements because each read advances the cursor and must
    // follow the order of StoreScene; as arguments of a single call their order would not be
    // fixed.
    const char* name = reinterpret_cast<const char*>(back.GetString());
    UniqueID id(back.GetUniqueID());
    CVector3 position(back.GetVector3());
    CQuat rotation(back.GetQuat());
    // Names are compared with strcmp because String's == ignores letter case and would miss a
    // changed one.
    bool equal = std::strcmp(name, object.name.Get()) == 0 && id == object.id &&
                 SameVector(position, object.position) && SameQuat(rotation, object.rotation);
    report.Check(equal, "%-10s id %lld/%u  position (%g, %g, %g)  rotation (%g, %g, %g, %g)", name,
                 static_cast<long long>(id.GetCreationTime()), id.GetDifferentCounter(), position.x,
                 position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w);
    if (equal) ++same;
  }
  unsigned int readSize = back.GetCellUsedSize() - readStart;
  // Three sizes must agree: the one computed while writing, the one patched into the file and the
  // number of bytes the reads consumed. A field read with the wrong width shows up here.
  report.Check(storedBlockSize == static_cast<int>(blockSize) &&
                   readSize == static_cast<unsigned int>(storedBlockSize),
               "back-patched block size %d, %u bytes read", storedBlockSize, readSize);
  report.Line("%d of %d objects read back unchanged", same, static_cast<int>(scene.size()));
}

} // namespace VornDemo
