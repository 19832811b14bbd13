// Delete, copy and move on Windows, failing for the reasons Windows has: a read-only file, which
// no one may change or delete, and a file that another opener holds without sharing it.
#include "files/sandbox.h"

#include <VornCore/file_api.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

using VornCore::String;
using VornTest::Box;
using VornTest::BoxCapture;
using VornTest::LogCursor;
using VornTest::Sandbox;

namespace {

// Holds a file open for reading and writing, sharing it with no other opener.
class HeldWithoutSharing {
public:
  // Share mode 0 makes each later open of the file fail while this handle lives, and OPEN_EXISTING
  // creates nothing, so a test must write the file first.
  explicit HeldWithoutSharing(const std::string& path)
      : m_handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // A failed open is reported without stopping the test, so the destructor has to cope with a
    // handle that was never opened.
    EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
  }
  ~HeldWithoutSharing() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
  }
  // A copy would close the same handle a second time.
  HeldWithoutSharing(const HeldWithoutSharing&) = delete;
  HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

private:
  HANDLE m_handle;
};

// Both recorders are made before the operation runs, so only its own messages and boxes count. For
// the line "Unable to Delete File [f] : Unknown error" the log must gain that text after "ERROR:
// ", and the box must show it with one blank at its end.
void ExpectLoggedFailure(const std::function<bool()>& operation, const std::string& line) {
  BoxCapture boxes;
  LogCursor log;
  EXPECT_FALSE(operation());
  EXPECT_EQ(log.NewMessages(), std::vector<std::string>{"ERROR: " + line});
  EXPECT_EQ(boxes.Raised(), (std::vector<Box>{{line + " ", "VornERROR", 16}}));
}

std::string DeleteLine(const std::string& name, const char* reason) {
  return "Unable to Delete File [" + name + "] : " + reason;
}
std::string TwoNameLine(const char* verb, const std::string& from, const std::string& to,
                        const char* reason) {
  return std::string("Unable to ") + verb + " File [" + from + "] to [" + to + "] : " + reason;
}

} // namespace

TEST(WindowsDeleteFileA, AReadOnlyFileIsAccessDenied) {
  Sandbox box;
  box.Write("f", "f", 0444); // the read-only attribute
  const std::string name = box / "f";
  ExpectLoggedFailure([&] { return VornCore::DeleteFileA(String(name.c_str())); },
                      DeleteLine(name, "ERROR_ACCESS_DENIED"));
  // Read gives an empty text for a missing file, so getting "f" back shows that the file survived
  // as well as its contents.
  EXPECT_EQ(box.Read("f"), "f");
}

TEST(WindowsDeleteFileA, AFileHeldWithoutSharingIsAnUnknownError) {
  // ERROR_SHARING_VIOLATION has no line of its own.
  Sandbox box;
  box.Write("f", "f");
  const std::string name = box / "f";
  {
    // The inner block closes the handle before the final Read, which could not open the file while
    // it is held.
    HeldWithoutSharing held(name);
    ExpectLoggedFailure([&] { return VornCore::DeleteFileA(String(name.c_str())); },
                        DeleteLine(name, "Unknown error"));
  }
  EXPECT_EQ(box.Read("f"), "f");
}

TEST(WindowsVornCopyFile, ReadOnlyTargetAndHeldFilesFailAndStayAsTheyWere) {
  Sandbox box;
  box.Write("from", "new");
  box.Write("readonly", "old", 0444);
  box.Write("held", "old");
  const std::string from = box / "from";
  const std::string readOnly = box / "readonly";
  // Overwriting is allowed in this call, so the refusal must come from the read-only attribute and
  // not from the target's mere existence. Where the attribute does not hold, only the cases with a
  // held file run.
  if (VornTest::ReadOnlyAttributeHolds()) {
    ExpectLoggedFailure(
        [&] {
          return VornCore::VornCopyFile(String(from.c_str()), String(readOnly.c_str()), true);
        },
        TwoNameLine("Copy", from, readOnly, "ERROR_ACCESS_DENIED"));
    EXPECT_EQ(box.Read("readonly"), "old");
  }
  const std::string held = box / "held";
  {
    HeldWithoutSharing holder(held);
    ExpectLoggedFailure(
        [&] { return VornCore::VornCopyFile(String(from.c_str()), String(held.c_str()), true); },
        TwoNameLine("Copy", from, held, "Unknown error"));
    // A source held without sharing cannot be read either.
    const std::string copy = box / "copy";
    // The target does not exist yet, so the overwrite flag of false cannot be the cause of this
    // failure; only the held source can.
    ExpectLoggedFailure(
        [&] { return VornCore::VornCopyFile(String(held.c_str()), String(copy.c_str()), false); },
        TwoNameLine("Copy", held, copy, "Unknown error"));
    EXPECT_FALSE(box.Exists("copy")) << "no partial target is left behind";
  }
  EXPECT_EQ(box.Read("held"), "old");
}

TEST(WindowsVornCopyFile, TheReadOnlyAttributeComesAlong) {
  Sandbox box;
  box.Write("from", "abc", 0444);
  ASSERT_TRUE(
      VornCore::VornCopyFile(String((box / "from").c_str()), String((box / "to").c_str()), false));
  EXPECT_EQ(box.Read("to"), "abc");
  // The unqualified name is the Windows function, because only String is brought in from VornCore;
  // the library's own function is called by its qualified name below. Windows thus checks the copy
  // independently of the library.
  const DWORD attributes = GetFileAttributesA((box / "to").c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without this stop a missing copy would pass
  // the read-only test that follows.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(VornCore::GetFileAttributesA(String((box / "to").c_str())),
            VornCore::FILE_ATTRB_READONLY);
}

TEST(WindowsMoveFileA, AFileHeldWithoutSharingStaysWhereItIs) {
  Sandbox box;
  box.Write("f", "f");
  const std::string from = box / "f";
  const std::string to = box / "g";
  {
    // Nothing exists at the target name, so the hold on the source is what makes the move fail.
    HeldWithoutSharing held(from);
    ExpectLoggedFailure(
        [&] { return VornCore::MoveFileA(String(from.c_str()), String(to.c_str())); },
        TwoNameLine("Move", from, to, "Unknown error"));
  }
  EXPECT_TRUE(box.Exists("f"));
  EXPECT_FALSE(box.Exists("g"));
}
