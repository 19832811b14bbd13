// A typical save and load, end to end through a file: a storage of names, identities, positions
// and rotations with a back-patched block size is collapsed, compressed, written under a name made
// with the file utilities, found again through a registered path, uncompressed, loaded and read
// back after its marker.
#include "support/process.h"

#include <VornCore/compressor.h>
#include <VornCore/file_names.h>
#include <VornCore/paths.h>
#include <VornCore/storage.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace VornCore;

namespace {

struct SceneObject {
  String name;
  UniqueID id;
  CVector3 position;
  CQuat rotation;
};

std::vector<SceneObject> MakeScene() {
  std::vector<SceneObject> scene(3);
  const char* names[] = {"Tree", "Rock.Large", "Lamp post"};
  for (int i = 0; i < 3; ++i) {
    scene[i].name = names[i];
    scene[i].id.Generate();
    scene[i].position = CVector3(1.5f * static_cast<float>(i), -2.0f, 1e6f + static_cast<float>(i));
    scene[i].rotation = CQuat(0.0f, 0.70710677f, 0.0f, 0.70710677f * static_cast<float>(i + 1));
  }
  return scene;
}

// Saves the scene the way a host does; returns the size of the uncompressed content.
unsigned SaveScene(const std::vector<SceneObject>& scene, const std::string& path) {
  CIOStorage s(64u); // small first cell: the content runs over several cells
  s.Store(3).StoreASCII("scene file\n");
  s.Store("VSCN");
  s.Store(0u); // placeholder for the size of the object block
  EXPECT_TRUE(s.PushAddress());
  const unsigned before = s.GetSize();
  s.Store(static_cast<unsigned short>(scene.size()));
  for (const SceneObject& object : scene) {
    s.Store(object.name).Store('\0');
    s.Store(object.id).Store(object.position).Store(object.rotation);
    s.StoreBits(5, 3).StoreBit(true);
  }
  s.EndBits();
  s.PopAddressAndStore(s.GetSize() - before);

  const unsigned size = s.GetSize();
  const char* block = static_cast<const char*>(s.Collapse());
  EXPECT_NE(block, nullptr);
  std::vector<char> packed(size + size / 1000 + 13);
  int packedLength = static_cast<int>(packed.size());
  EXPECT_TRUE(
      CCompressor::CompressZIP(packed.data(), &packedLength, block, static_cast<int>(size)));

  // The file keeps the uncompressed size in front of the compressed block.
  CIOStorage file;
  file.Store(size).Store(packed.data(), static_cast<unsigned>(packedLength));
  EXPECT_TRUE(file.ExportToDisk(path.c_str()));
  return size;
}

} // namespace

TEST(CIOStorage, TypicalSaveAndLoadThroughAFile) {
  VornTest::TempDir dir;
  const std::string dataDir = dir.File("data");
  ASSERT_TRUE(VornTest::MakeDirectory(dataDir, 0755));

  String fileName(ChangeExtension("Levels/Scene.Level", "vsc"));
  ASSERT_TRUE(RemovePath(fileName));
  ASSERT_TRUE(fileName == "scene.vsc");
  ASSERT_FALSE(FileExists(fileName.Get())) << "the test's working directory must not hold it";

  const std::vector<SceneObject> scene = MakeScene();
  const unsigned size = SaveScene(scene, dataDir + "/" + fileName.Get());

  ASSERT_TRUE(RegisterPath(dataDir.c_str()));
  bool found = false;
  String foundName = FindFile(fileName.Get(), &found);
  ReleasePath(dataDir.c_str());
  ASSERT_TRUE(found);
  EXPECT_TRUE(foundName == (dataDir + "/scene.vsc").c_str());

  CIOStorage file(foundName.Get());
  ASSERT_EQ(file.GetDword(), size);
  std::vector<char> plain(size);
  int plainLength = static_cast<int>(size);
  ASSERT_TRUE(CCompressor::UncompressZIP(plain.data(), &plainLength,
                                         static_cast<const char*>(file.GetAddress()),
                                         static_cast<int>(file.GetCellRemainingSize())));
  ASSERT_EQ(plainLength, static_cast<int>(size));

  CIOStorage in;
  in.LoadBuffer(plain.data(), size);
  ASSERT_NE(in.GetChunk("VSCN"), nullptr);
  const unsigned blockSize = in.GetDword();
  const unsigned blockStart = in.GetCellUsedSize();
  ASSERT_EQ(in.GetWord(), scene.size());
  for (const SceneObject& object : scene) {
    SCOPED_TRACE(object.name.Get());
    EXPECT_STREQ(reinterpret_cast<const char*>(in.GetString()), object.name.Get());
    EXPECT_TRUE(in.GetUniqueID() == object.id);
    EXPECT_TRUE(in.GetVector3() == object.position);
    EXPECT_TRUE(in.GetQuat() == object.rotation);
    EXPECT_EQ(in.GetBits(3), 5u);
    EXPECT_TRUE(in.GetBit());
  }
  EXPECT_EQ(in.GetCellUsedSize() - blockStart, blockSize) << "the back-patched size is right";
  EXPECT_EQ(in.GetCellRemainingSize(), 0u) << "everything was read";
}
