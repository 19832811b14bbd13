/*
 * Checks the list of search directories that RegisterPath, ReleasePath and ReleasePaths maintain
 * and FindFile walks. The tests build small directory trees in a temporary current directory,
 * register relative paths and judge the list's contents and order by which file FindFile returns.
 * The list, the current directory and the allocator outlive a single test, so the fixture empties
 * the list before and after each one and goes back to the former directory. The last test swaps
 * the allocator and must put it back itself.
 */
#include "files/sandbox.h"

#include <VornCore/allocator.h>
#include <VornCore/paths.h>

#include <gtest/gtest.h>

using VornCore::FindFile;
using VornCore::RegisterPath;
using VornCore::ReleasePath;
using VornCore::ReleasePaths;
using VornCore::String;

namespace {

// Works inside a fresh sandbox as the current directory, with an empty path list.
class SearchPaths : public ::testing::Test {
protected:
  SearchPaths() : cwd(box.Path()) { ReleasePaths(); }
  ~SearchPaths() override { ReleasePaths(); }

  // FindFile, checking that a found name comes with found true and a missing one with false.
  static std::string Find(const char* name) {
    // Starting at false proves that FindFile sets true for a hit, but it cannot show that a miss
    // writes false; MissingFileGivesAnEmptyTextAndFoundFalse covers that by starting at true.
    bool found = false;
    String result = FindFile(name, &found);
    EXPECT_TRUE(result.IsValid()) << "a non-null name always gives a text";
    EXPECT_EQ(found, !result.IsEmpty()) << name;
    // A failed expectation above does not end the function, and a std::string must not be built
    // from a null pointer.
    return result.Get() != nullptr ? result.Get() : "<no text>";
  }

  // The order of these two members matters: cwd is built from box.Path(), and it is destroyed
  // first, so the process leaves the directory before the sandbox removes it.
  VornTest::Sandbox box;
  VornTest::WorkingDirectory cwd;
};

} // namespace

TEST_F(SearchPaths, NullPathsAreRefused) {
  EXPECT_FALSE(RegisterPath(nullptr));
  EXPECT_FALSE(ReleasePath(nullptr));
  // The fixture has already emptied the list, so this also shows that releasing an empty list
  // succeeds.
  EXPECT_TRUE(ReleasePaths());
}

TEST_F(SearchPaths, ExactDuplicatesAreStoredOnce) {
  EXPECT_TRUE(RegisterPath("data"));
  EXPECT_TRUE(RegisterPath("data")) << "a path already present still gives true";
  EXPECT_TRUE(ReleasePath("data"));
  EXPECT_FALSE(ReleasePath("data")) << "the second registration must not have added an entry";
}

TEST_F(SearchPaths, ReleaseIgnoresCaseAndRemovesTheFirstMatch) {
  // Only the directory spelt "Data" holds the file, so the survivor can be told by FindFile.
  box.MakeDirectory("Data");
  box.Write("Data/x", "x");
  EXPECT_TRUE(RegisterPath("data"));
  EXPECT_TRUE(RegisterPath("Data")) << "another spelling is another entry";
  EXPECT_TRUE(ReleasePath("DATA"));
  // The result carries the entry's own spelling, so "data/x" would fail here even on a file system
  // that ignores case.
  EXPECT_EQ(Find("x"), "Data/x") << "ReleasePath must remove the first entry, \"data\"";
  EXPECT_TRUE(ReleasePath("DATA"));
  EXPECT_FALSE(ReleasePath("none"));
  EXPECT_EQ(Find("x"), "");
}

TEST_F(SearchPaths, ReleaseMovesTheLastEntryIntoTheHole) {
  for (const char* dir : {"a", "b", "c"}) box.MakeDirectory(dir);
  // Directory "a" gets no x, while b and c both do, so the hit tells which of the two comes first.
  // Releasing a from a, b, c puts c in its place; had the entries moved up instead, the second
  // search would still give "b/x".
  box.Write("b/x", "b");
  box.Write("c/x", "c");
  for (const char* dir : {"a", "b", "c"}) ASSERT_TRUE(RegisterPath(dir));
  EXPECT_EQ(Find("x"), "b/x") << "registration order is the search order";
  ASSERT_TRUE(ReleasePath("a"));
  EXPECT_EQ(Find("x"), "c/x") << "after releasing a the order is c, b";
}

TEST_F(SearchPaths, ReleasePathsEmptiesTheListAndLeavesItUsable) {
  box.MakeDirectory("data");
  box.Write("data/x", "x");
  ASSERT_TRUE(RegisterPath("data"));
  EXPECT_TRUE(ReleasePaths());
  EXPECT_EQ(Find("x"), "");
  EXPECT_TRUE(RegisterPath("data"));
  EXPECT_EQ(Find("x"), "data/x");
}

TEST_F(SearchPaths, TheNameItselfIsTriedFirst) {
  box.MakeDirectory("data");
  box.Write("x", "here");
  box.Write("data/x", "there");
  ASSERT_TRUE(RegisterPath("data"));
  EXPECT_EQ(Find("x"), "x");
  const std::string absolute = box / "data/x";
  // An absolute name is also tried as it stands and comes back unchanged, without the registered
  // "data" in front.
  EXPECT_EQ(Find(absolute.c_str()), absolute);
}

TEST_F(SearchPaths, SlashIsAddedOnlyWhenThePathHasNoSeparatorAtItsEnd) {
  box.MakeDirectory("one");
  box.MakeDirectory("two");
  box.Write("one/x", "x");
  box.Write("two/y", "y");
#ifdef _WIN32
  // On Windows a backslash separates: "dos\z" is the file z of the directory dos.
  box.MakeDirectory("dos");
  box.Write("dos/z", "z");
#else
  // On POSIX a backslash is an ordinary character: "dos\z" is a file of this directory.
  box.Write("dos\\z", "z");
#endif
  // The three entries cover each kind of ending: "one" needs a slash to give "one/x", while "two/"
  // and "dos\" are joined to the name as they are.
  ASSERT_TRUE(RegisterPath("one"));
  ASSERT_TRUE(RegisterPath("two/"));
  ASSERT_TRUE(RegisterPath("dos\\"));
  EXPECT_EQ(Find("x"), "one/x");
  EXPECT_EQ(Find("y"), "two/y") << "no second slash after a path ending with one";
  EXPECT_EQ(Find("z"), "dos\\z") << "no slash after a path ending with a backslash";
}

TEST_F(SearchPaths, EmptyPathsAreSkipped) {
  // A skipped empty path must not turn "x" into "/x", the root's entry.
  ASSERT_TRUE(RegisterPath(""));
  box.MakeDirectory("data");
  box.Write("data/x", "x");
  ASSERT_TRUE(RegisterPath("data"));
  EXPECT_EQ(Find("x"), "data/x");
}

TEST_F(SearchPaths, MissingFileGivesAnEmptyTextAndFoundFalse) {
  box.MakeDirectory("data");
  ASSERT_TRUE(RegisterPath("data"));
  bool found = true;
  String result = FindFile("missing", &found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(result.IsValid()) << "an empty text, not a String without text";
  EXPECT_TRUE(result.IsEmpty());
}

TEST_F(SearchPaths, DirectoriesAreNeverFound) {
  box.MakeDirectory("sub");
  box.MakeDirectory("data");
  box.MakeDirectory("data/inner");
  ASSERT_TRUE(RegisterPath("data"));
  // "sub" tests the name as given and "inner" tests it joined to a registered path, since
  // data/inner exists as a directory.
  EXPECT_EQ(Find("sub"), "");
  EXPECT_EQ(Find("inner"), "");
}

TEST_F(SearchPaths, NullNameGivesNoTextAndLeavesFoundAlone) {
  // Starting at true makes a write of false visible.
  bool found = true;
  String result = FindFile(nullptr, &found);
  EXPECT_FALSE(result.IsValid());
  EXPECT_TRUE(found);
}

namespace {

// An allocator that serves nothing.
class Refusing : public VornCore::CAllocator {
public:
  void* Allocate(uint32_t) override { return nullptr; }
  void* AllocateTagged(uint32_t, const char*, int32_t, const char*) override { return nullptr; }
  void* Reallocate(void*, uint32_t) override { return nullptr; }
  // Blocks handed back while this allocator is installed are left untouched, as it owns none.
  void Free(void*) override {}
};

} // namespace

TEST_F(SearchPaths, PathIsNotStoredWhenTheListCannotGrow) {
  for (const char* dir : {"a", "b", "c"}) box.MakeDirectory(dir);
  box.Write("c/x", "x");
  ASSERT_TRUE(RegisterPath("a"));
  ASSERT_TRUE(RegisterPath("b")); // the list is full at two entries
  VornCore::CAllocator* previous = VornCore::GetAllocator();
  Refusing refusing;
  VornCore::SetAllocator(refusing);
  // The result is kept and checked only after the former allocator is back, so the refusal affects
  // this one call and refusing is no longer installed when it goes out of scope.
  const bool registered = RegisterPath("c");
  VornCore::SetAllocator(*previous);
  EXPECT_FALSE(registered);
  EXPECT_EQ(Find("x"), "") << "a refused path must not be searched";
  EXPECT_TRUE(RegisterPath("c"));
  // The true result above is not proof enough, since a path already present gives true as well;
  // finding the file shows that the entry is really there.
  EXPECT_EQ(Find("x"), "c/x");
}
