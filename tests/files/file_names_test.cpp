/*
 * Checks the functions that work on file names and the current directory: existence and size,
 * changing or removing an extension, splitting off a path, and converting separators. Most
 * extension tests deal with the static buffer behind each returned pointer: a later call
 * overwrites the earlier result, yet that result may itself be passed back in as an argument. The
 * file and directory tests run in a sandbox, and those for the current directory switch to a known
 * one first. Expected directory texts go through Native and kSeparator, which differ between
 * Windows and other systems.
 */
#include "files/sandbox.h"
#include "support/built_locale.h"

#include <VornCore/file_names.h>

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace VornCore;

namespace {

// A Turkish single-byte character locale, made current for the character classes: there the C
// library lowers 'I' to the dotless i (0xFD) and 0xC7 to 0xE7.
class TurkishCharacters : public VornTest::BuiltLocale {
public:
  TurkishCharacters() : BuiltLocale(LC_CTYPE, "tr_TR", "ISO-8859-9") {}
};

} // namespace

TEST(FileExists, OnlyFilesThatOpenForReading) {
  VornTest::Sandbox box;
  box.Write("file", "abc");
  box.Write("empty", "");
  box.MakeDirectory("dir");
  EXPECT_TRUE(FileExists((box / "file").c_str()));
  EXPECT_TRUE(FileExists((box / "empty").c_str()));
  EXPECT_FALSE(FileExists((box / "missing").c_str()));
  EXPECT_FALSE(FileExists((box / "dir").c_str())) << "a directory is not a file";
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
}

TEST(FileExists, AgreesWithStringIsFile) {
  VornTest::Sandbox box;
  box.Write("file", "abc");
  box.MakeDirectory("dir");
  // Covers a file, a missing name, a directory and the empty name, so the two checks cannot drift
  // apart on any of these.
  for (const std::string& name : {box / "file", box / "missing", box / "dir", std::string()}) {
    EXPECT_EQ(FileExists(name.c_str()), String(name.c_str()).IsFile()) << name;
  }
}

// A size of 0 is ambiguous: an empty file, a missing one, a directory and a null name all give it.
TEST(GetFileSize, SizesAndFailures) {
  VornTest::Sandbox box;
  box.Write("ten", "0123456789");
  box.Write("empty", "");
  box.MakeDirectory("dir");
  EXPECT_EQ(GetFileSize((box / "ten").c_str()), 10u);
  EXPECT_EQ(GetFileSize((box / "empty").c_str()), 0u);
  EXPECT_EQ(GetFileSize((box / "missing").c_str()), 0u);
  EXPECT_EQ(GetFileSize((box / "dir").c_str()), 0u);
  EXPECT_EQ(GetFileSize(nullptr), 0u);
}

// 2147483647 is the largest size reported as it is; one byte more gives 4294967295. The 5 GiB row
// guards against plain truncation, which would report 5368709120 - 4294967296 = 1073741824, a
// believable but false size.
TEST(GetFileSize, BeyondTwoGibibytesIsUnknown) {
  VornTest::Sandbox box;
  // Sparse files: no disk space is used.
  const std::pair<off_t, uint32_t> cases[] = {
      {2147483647, 2147483647u}, {2147483648LL, 4294967295u}, {5368709120LL, 4294967295u}};
  for (const auto& [length, expected] : cases) {
    const std::string path = box / "big";
    box.Write("big", "");
    ASSERT_TRUE(VornTest::ResizeFile(path, static_cast<unsigned long long>(length)));
    EXPECT_EQ(GetFileSize(path.c_str()), expected) << length;
  }
}

// The name is cut at its last dot, wherever that stands, and only the part kept from the name is
// lowered. The dot stays even when the extension is empty or null.
TEST(ChangeExtension, Cases) {
  const std::string long1023(1023, 'n');
  const struct {
    const char* name;
    const char* extension;
    // A std::string makes EXPECT_EQ compare the text; two char pointers would be compared by
    // address.
    std::string expected;
  } cases[] = {
      {"Models/Tree.PCB", "bin", "models/tree.bin"},
      {"Models/Tree.PCB", "BIN", "models/tree.BIN"}, // the extension is copied as passed
      {"readme", "txt", "readme.txt"},               // no dot: a dot and the extension
      {"dir.old/readme", "x", "dir.x"},              // the dot in the directory counts
      {"a.b.c", "d", "a.b.d"},                       // only the last dot
      {"name.", "e", "name.e"},
      {"name.ext", "", "name."},
      {"name.ext", nullptr, "name."},
      {"", "e", ".e"},
      {nullptr, "e", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeExtension(c.name, c.extension), c.expected)
        << (c.name ? c.name : "(null)") << " + " << (c.extension ? c.extension : "(null)");
  }
}

// The result may hold 1023 characters: 1021 + ".x" just fits, and "xy" makes 1024. A result that
// is too long comes back empty, not cut short, and an added dot counts too, so 1022 characters
// without a dot fit and 1023 do not.
TEST(ChangeExtension, ResultsThatDoNotFitAreEmpty) {
  const std::string name1023 = std::string(1021, 'n') + ".e"; // 1023 characters
  EXPECT_EQ(ChangeExtension(name1023.c_str(), "x"), std::string(1021, 'n') + ".x");
  EXPECT_STREQ(ChangeExtension(name1023.c_str(), "xy"), "") << "a result of 1024 characters";
  EXPECT_STREQ(ChangeExtension(std::string(1024, 'n').c_str(), ""), "") << "a name of 1024";
  const std::string noDot1022(1022, 'n');
  EXPECT_EQ(ChangeExtension(noDot1022.c_str(), ""), noDot1022 + ".");
  EXPECT_STREQ(ChangeExtension(std::string(1023, 'n').c_str(), ""), "") << "no room for the dot";
}

TEST(ChangeExtension, ShorterResultLeavesNoTraceOfTheLongerOne) {
  const char* first = ChangeExtension("a_rather_long_name.extension", "longextension");
  const char* second = ChangeExtension("s.t", "u");
  // Compares addresses, not text: the first result is gone after the second call, so a caller who
  // needs both must copy.
  EXPECT_EQ(first, second) << "one static buffer";
  EXPECT_STREQ(second, "s.u");
}

TEST(ChangeExtension, NameMayBeTheLastResult) {
  // The result is read back as the name while the same buffer is rewritten.
  const struct {
    const char* name;
    const char* first;
    const char* second;
    const char* expected;
  } cases[] = {
      {"a.b", "c", "d", "a.d"},
      {"Models/Tree.PCB", "bin", "tmp", "models/tree.tmp"},
      {"readme", "", "txt", "readme.txt"}, // "readme." keeps its new dot
      {"x", "y", "", "x."},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ChangeExtension(ChangeExtension(c.name, c.first), c.second), c.expected)
        << c.name << " + " << c.first << " + " << c.second;
  }
  // The result is "dir/name.e", so last + 4 points at "name.e" in the middle of the buffer that is
  // being rewritten from its start.
  const char* last = ChangeExtension("Dir/Name.Ext", "e");
  EXPECT_STREQ(ChangeExtension(last + 4, "f"), "name.f") << "a name inside the last result";
}

TEST(ChangeExtension, ExtensionMayBeTheLastResult) {
  const char* last = ChangeExtension("x.y", "z"); // "x.z"
  // The extension lies in the buffer that receives the result. Writing "a." over "x.z" before
  // saving it would leave only "z" of the extension intact.
  EXPECT_STREQ(ChangeExtension("A.B", last), "a.x.z");
  last = ChangeExtension("p.q", "r"); // "p.r"
  EXPECT_STREQ(ChangeExtension(last, last), "p.p.r") << "name and extension both the result";
  // The stem has nine characters and the dot is the tenth, so last + 10 is "ext".
  last = ChangeExtension("long_stem.e", "ext"); // "long_stem.ext"
  EXPECT_STREQ(ChangeExtension("s.t", last + 10), "s.ext") << "the tail of the last result";
  // An extension that alone fills the buffer can never fit after a name.
  const std::string full = std::string(1021, 'n') + ".e";
  last = ChangeExtension(full.c_str(), "x");
  EXPECT_STREQ(ChangeExtension("a.b", last), "");
}

TEST(ChangeExtension, LowersAsciiLettersWhateverTheLocale) {
  TurkishCharacters turkish;
  if (!turkish.Ready()) GTEST_SKIP() << "no tr_TR.ISO-8859-9 locale can be built here";
  // Through a volatile, so that the compiler cannot fold the call as in the C locale.
  volatile int capitalI = 'I';
  // Without this check the test could pass in a locale that lowers 'I' the ASCII way and so prove
  // nothing.
  ASSERT_EQ(std::tolower(capitalI), 0xFD) << "the locale lowers 'I' to the dotless i";
  // 0xC7 and 0xDD are letters of the locale, not ASCII: they stay as they are.
  EXPECT_STREQ(ChangeExtension("FILE.TXT", "Bin"), "file.Bin");
  EXPECT_STREQ(RemoveExtension("MIXED\xC7\xDD.INI"), "mixed\xC7\xDD");
}

// Cuts at the last dot like ChangeExtension but drops the dot as well, so ".hidden" leaves
// nothing.
TEST(RemoveExtension, Cases) {
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"Models/Tree.PCB", "models/tree"},
      {"dir.old/readme", "dir"},
      {"README", "readme"},
      {"a.b.c", "a.b"},
      {".hidden", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveExtension(c.name), c.expected) << (c.name ? c.name : "(null)");
  }
  // With no dot to add, 1023 characters still fit here, though ChangeExtension refuses such a
  // name.
  const std::string longest(1023, 'N');
  EXPECT_EQ(RemoveExtension(longest.c_str()), std::string(1023, 'n'));
  EXPECT_STREQ(RemoveExtension(std::string(1024, 'n').c_str()), "") << "a name of 1024";
  const char* longer = RemoveExtension("a_long_name.ext");
  EXPECT_EQ(RemoveExtension("b"), longer);
  EXPECT_STREQ(longer, "b");
}

TEST(RemoveExtension, NameMayBeTheLastResult) {
  EXPECT_STREQ(RemoveExtension(RemoveExtension("Archive.TAR.gz")), "archive");
  EXPECT_STREQ(RemoveExtension(RemoveExtension("readme")), "readme");
  EXPECT_STREQ(RemoveExtension(RemoveExtension(RemoveExtension("a.b.c.d"))), "a");
  const char* last = RemoveExtension("dir/Name.x.y"); // "dir/name.x"
  EXPECT_STREQ(RemoveExtension(last + 4), "name") << "a name inside the last result";
  // The other function's buffer is a name like any other.
  EXPECT_STREQ(RemoveExtension(ChangeExtension("a.b", "c")), "a");
  EXPECT_STREQ(ChangeExtension(RemoveExtension("a.b.c"), "d"), "a.d");
}

TEST(UnixToDosName, ConvertsInPlaceBothWays) {
  char name[] = "a/b/c";
  UnixToDosName(name);
  EXPECT_STREQ(name, "a\\b\\c");
  DosToUnixName(name);
  EXPECT_STREQ(name, "a/b/c");
  char empty[] = "";
  UnixToDosName(empty);
  DosToUnixName(empty);
  EXPECT_STREQ(empty, "");
  UnixToDosName(nullptr);
  DosToUnixName(nullptr);
}

// The separator stays with the head. A trailing one, as in "dir/", still counts as a split and
// leaves an empty tail; without a separator both calls return false and change nothing.
TEST(RemovePath, SplitsAtTheLastSeparatorPreferringBackslashes) {
  const struct {
    const char* name;
    const char* tail; // null: no separator
    const char* head;
  } cases[] = {
      {"a/b/c.txt", "c.txt", "a/b/"}, {"c:\\dir\\file.txt", "file.txt", "c:\\dir\\"},
      {"a\\b/c", "b/c", "a\\"}, // a backslash wins over a later slash
      {"/root", "root", "/"},         {"dir/", "", "dir/"},
      {"file.txt", nullptr, nullptr}, {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    String name(c.name);
    String path("unchanged");
    EXPECT_EQ(RemovePath(name), c.tail != nullptr) << c.name;
    EXPECT_STREQ(name.Get(), c.tail != nullptr ? c.tail : c.name) << c.name;
    // Takes a fresh String because RemovePath has already shortened name.
    EXPECT_EQ(GetPath(String(c.name), path), c.head != nullptr) << c.name;
    EXPECT_STREQ(path.Get(), c.head != nullptr ? c.head : "unchanged") << c.name;
  }
}

TEST(RemovePath, NoTextIsRefused) {
  String none;
  String path("unchanged");
  EXPECT_FALSE(RemovePath(none));
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(GetPath(none, path));
  EXPECT_STREQ(path.Get(), "unchanged");
}

TEST(GetPath, NameAndPathMayBeOneString) {
  String name("a/b/c.txt");
  EXPECT_TRUE(GetPath(name, name));
  EXPECT_STREQ(name.Get(), "a/b/");
}

#ifdef _WIN32
// The current directory as Windows writes it, with backslashes, and its separator.
std::string Native(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}
const char kSeparator[] = "\\";
#else
std::string Native(const std::string& path) { return path; }
const char kSeparator[] = "/";
#endif

TEST(GetCurDirectory, EndsWithOneSlashAndServesAsAPrefix) {
  VornTest::Sandbox box;
  box.Write("file", "abc");
  // Declared after box and so destroyed before it; keep this order, so that its cleanup runs while
  // the sandbox object still exists.
  VornTest::WorkingDirectory cwd(box.Path());
  char actual[PATH_MAX];
  ASSERT_NE(getcwd(actual, sizeof actual), nullptr);
  const std::string result = GetCurDirectory();
  EXPECT_EQ(result, std::string(actual) + kSeparator);
  EXPECT_TRUE(FileExists((result + "file").c_str()));
}

TEST(GetCurDirectory, RootGetsNoSecondSlash) {
  VornTest::WorkingDirectory cwd("/");
#ifdef _WIN32
  // The root of the current drive, "X:\\".
  const std::string root = GetCurDirectory();
  // Must stop the test on failure: substr(1) throws on an empty text.
  ASSERT_EQ(root.size(), 3u) << root;
  EXPECT_EQ(root.substr(1), ":\\");
#else
  EXPECT_STREQ(GetCurDirectory(), "/");
#endif
}

TEST(GetCurDirectory, DirectoryThatDoesNotFitGivesTheEmptyText) {
  VornTest::Sandbox box;
  // Grow a path until it holds 258 characters (fits with its slash), then 259 (does not).
  std::string relative;
  std::string absolute = box.Path();
  while (absolute.size() < 248) {
    relative += relative.empty() ? "d" : "/d";
    absolute += "/d";
    box.MakeDirectory(relative);
  }
  // The loop ends at 248 or 249 characters, and the last name fills the rest: 248 + 1 + 9 = 258
  // for fits, one more for tooLong. With its separator and the terminating null, fits takes 260
  // bytes.
  const std::string fits = relative + "/" + std::string(257 - absolute.size(), 'f');
  const std::string tooLong = relative + "/" + std::string(258 - absolute.size(), 'g');
  box.MakeDirectory(fits);
  box.MakeDirectory(tooLong);
  ASSERT_EQ((box / fits).size(), 258u);
  {
    VornTest::WorkingDirectory cwd(box / fits);
    EXPECT_EQ(GetCurDirectory(), Native(box / fits) + kSeparator);
  }
#ifndef _WIN32 // Windows never makes a directory of more than 258 characters current
  {
    VornTest::WorkingDirectory cwd(box / tooLong);
    EXPECT_STREQ(GetCurDirectory(), "");
  }
#endif
}

TEST(SetCurDirectory, ChangesOnlyOnSuccess) {
  VornTest::Sandbox box;
  box.MakeDirectory("sub");
  VornTest::WorkingDirectory cwd(box.Path());
  // Kept as a copy, so later calls to GetCurDirectory cannot alter it. It ends with a separator,
  // which lets "sub" be appended directly below.
  const std::string start = GetCurDirectory();
  EXPECT_FALSE(SetCurDirectory("missing"));
  EXPECT_FALSE(SetCurDirectory(nullptr));
  EXPECT_EQ(GetCurDirectory(), start);
  EXPECT_TRUE(SetCurDirectory("sub"));
  EXPECT_EQ(GetCurDirectory(), start + "sub" + kSeparator);
}
