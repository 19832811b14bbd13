// Array<T>: growth, adding, removing, searching, equality, assignment, sorting, the range trap.
#include <VornCore/array.h>

#include "text/tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

using VornCore::Array;
using VornCore::String;
using VornTest::Tracked;

namespace {

// The live elements of a String array joined by commas, for readable comparisons.
std::string Joined(const Array<String>& a) {
  std::string text;
  for (int i = 0; i < a.Size(); ++i) {
    if (i != 0) text += ',';
    text += a.GetEntry(i).IsValid() ? a.GetEntry(i).Get() : "<none>";
  }
  return text;
}

// Elements go in one at a time, so the capacity follows the doubling of Add. Two texts fill a
// block of 2, and three leave one free slot in a block of 4; several tests rely on this to have a
// full or a roomy array.
Array<String> Strings(std::initializer_list<const char*> texts) {
  Array<String> a;
  for (const char* t : texts) a.Add(String(t));
  return a;
}

// An array without a block returns a null pointer and size 0, so the range is empty and so is the
// vector.
std::vector<int> Values(const Array<int>& a) {
  return std::vector<int>(a.GetEntries(), a.GetEntries() + a.Size());
}

Array<int> Ints(std::initializer_list<int> values) {
  Array<int> a;
  for (int v : values) a.Add(v);
  return a;
}

// Negative when a sorts first, zero when equal. The subtraction fits an int because the tests sort
// small values; operands far apart with opposite signs would overflow.
int Difference(int a, int b) { return a - b; }

} // namespace

TEST(Array, NewArrayHasNoBlock) {
  const Array<int> a;
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.SizeMax(), 0);
  EXPECT_EQ(a.GetEntries(), nullptr);
  // Without a block, only the array object itself is counted.
  EXPECT_EQ(a.GetUsedRam(), static_cast<int>(sizeof(Array<int>)));
}

TEST(Array, CapacityDoublesFromTwo) {
  Array<int> a;
  // Entry i is the capacity after add number i + 1. The third add finds both slots taken and
  // doubles to 4, the fifth doubles to 8 and the ninth to 16.
  const int expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    a.Add(i * 10);
    EXPECT_EQ(a.SizeMax(), expected[i]) << "after add number " << i + 1;
    // The memory figure follows the capacity, not the size: after the third add it counts four
    // ints although three are live.
    EXPECT_EQ(a.GetUsedRam(),
              expected[i] * static_cast<int>(sizeof(int)) + static_cast<int>(sizeof(Array<int>)));
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], i * 10) << "growth keeps the elements";
}

TEST(Array, ForceNewSize) {
  Array<int> a;
  // Growth to a requested size stays on the doubling sequence: 2 and 4 are too small for 5
  // elements, so the block gets 8 slots.
  a.ForceNewSize(5);
  EXPECT_EQ(a.Size(), 5);
  EXPECT_EQ(a.SizeMax(), 8);

  // Six elements already sit in a block of 8, so each later resize stays within that block and
  // only the size changes.
  Array<int> b = Ints({0, 1, 2, 3, 4, 5});
  ASSERT_EQ(b.SizeMax(), 8);
  b.ForceNewSize(3);
  EXPECT_EQ(b.SizeMax(), 8);
  EXPECT_EQ(Values(b), (std::vector<int>{0, 1, 2}));
  b.ForceNewSize(5);
  EXPECT_EQ(Values(b), (std::vector<int>{0, 1, 2, 3, 4})) << "slots keep their old values";
  b.ForceNewSize(-1);
  EXPECT_EQ(b.Size(), 5) << "a negative size is ignored";
  // Zero is a legal size, unlike -1: it drops the elements but keeps the block.
  b.ForceNewSize(0);
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(b.SizeMax(), 8);
}

TEST(Array, AddUniqueUsesElementEquality) {
  Array<int> ints = Ints({1, 2});
  ints.AddUnique(2).AddUnique(3);
  EXPECT_EQ(Values(ints), (std::vector<int>{1, 2, 3}));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  Array<float> floats;
  floats.AddUnique(nan).AddUnique(nan);
  EXPECT_EQ(floats.Size(), 2) << "a NaN equals nothing, so it is added every time";
  EXPECT_EQ(floats.Find(nan), -1);
  // The zero becomes the third element beside the two NaNs, and the negative zero is then refused
  // although its bits differ. Together with the NaN checks this rules out a bytewise comparison.
  floats.AddUnique(0.0f).AddUnique(-0.0f);
  EXPECT_EQ(floats.Size(), 3) << "-0.0 equals 0.0";

  Array<String> names;
  // The second spelling is refused and the first one stays as stored. The String without text goes
  // in once, after which the empty text counts as a duplicate of it.
  names.AddUnique(String("Name")).AddUnique(String("NAME")).AddUnique(String());
  names.AddUnique(String(""));
  EXPECT_EQ(Joined(names), "Name,<none>") << "case is ignored; empty equals no text";
}

TEST(Array, Removal) {
  struct Case {
    const char* operation;
    int (*apply)(Array<String>&); // returns the bool result where there is one, else -1
    const char* expected;
  };
  // Plain removal fills the gap with the last element, so removing a gives c,b; the WithOrder
  // forms shift the rest down and give b,c. Absent texts and the indexes 3 and -1 change nothing.
  // In the index cases the comma operator runs the call and then yields -1, which marks an
  // operation without a result to check.
  const Case cases[] = {
      {"Delete(a)", [](Array<String>& a) { return int{a.Delete(String("a"))}; }, "c,b"},
      {"Delete(c)", [](Array<String>& a) { return int{a.Delete(String("c"))}; }, "a,b"},
      {"Delete(A)", [](Array<String>& a) { return int{a.Delete(String("A"))}; }, "c,b"},
      {"Delete(x)", [](Array<String>& a) { return int{a.Delete(String("x"))}; }, "a,b,c"},
      {"DeleteWithOrder(a)", [](Array<String>& a) { return int{a.DeleteWithOrder(String("a"))}; },
       "b,c"},
      {"DeleteWithOrder(x)", [](Array<String>& a) { return int{a.DeleteWithOrder(String("x"))}; },
       "a,b,c"},
      {"DeleteIndex(0)", [](Array<String>& a) { return a.DeleteIndex(0), -1; }, "c,b"},
      {"DeleteIndex(2)", [](Array<String>& a) { return a.DeleteIndex(2), -1; }, "a,b"},
      {"DeleteIndex(3)", [](Array<String>& a) { return a.DeleteIndex(3), -1; }, "a,b,c"},
      {"DeleteIndex(-1)", [](Array<String>& a) { return a.DeleteIndex(-1), -1; }, "a,b,c"},
      {"DeleteIndexWithOrder(0)", [](Array<String>& a) { return a.DeleteIndexWithOrder(0), -1; },
       "b,c"},
      {"DeleteIndexWithOrder(2)", [](Array<String>& a) { return a.DeleteIndexWithOrder(2), -1; },
       "a,b"},
      {"DeleteLastEntry()", [](Array<String>& a) { return a.DeleteLastEntry(), -1; }, "a,b"},
  };
  for (const Case& c : cases) {
    // Each operation gets a fresh array, so no case depends on the one before it.
    Array<String> a = Strings({"a", "b", "c"});
    const int result = c.apply(a);
    EXPECT_EQ(Joined(a), c.expected) << c.operation;
    if (result >= 0) {
      // The returned bool must agree with the content: Delete(x) returns false and leaves a,b,c,
      // whereas Delete(A) returns true and leaves c,b.
      EXPECT_EQ(result != 0, std::string(c.expected) != "a,b,c") << c.operation;
    }
    // Three adds produced a block of 4, and it must still be there with two elements left.
    EXPECT_EQ(a.SizeMax(), 4) << c.operation << " releases no memory";
  }
}

TEST(Array, RemovedElementsStayInTheirSlots) {
  Array<int> a = Ints({1, 2, 3});
  a.DeleteLastEntry();
  // Removal only lowered the size to 2. Going back to 3 fits the block of 4, so the third slot
  // becomes visible again with its old value.
  a.ForceNewSize(3);
  EXPECT_EQ(a[2], 3) << "removing destroys nothing";

  Array<String> s = Strings({"a", "b", "c"});
  // The removed text is the last element, so no other element is moved over it and its slot still
  // holds c when the size returns to 3.
  s.Delete(String("c"));
  EXPECT_EQ(Joined(s), "a,b");
  s.ForceNewSize(3);
  EXPECT_EQ(Joined(s), "a,b,c");
}

TEST(Array, InsertWithOrder) {
  struct Case {
    int index;
    const char* expected;
  };
  // An index equal to the size is valid and appends, so 2 gives a,b,x. One further, or a negative
  // index, is ignored.
  const Case cases[] = {{0, "x,a,b"}, {1, "a,x,b"}, {2, "a,b,x"}, {3, "a,b"}, {-1, "a,b"}};
  for (const Case& c : cases) {
    Array<String> a = Strings({"a", "b"});
    // The array must be full here, so that a valid insertion has to grow before it shifts.
    ASSERT_EQ(a.SizeMax(), 2);
    a.InsertWithOrder(String("x"), c.index);
    EXPECT_EQ(Joined(a), c.expected) << "InsertWithOrder(x, " << c.index << ")";
    // An ignored index leaves size and capacity at 2, which shows that a refused insertion does
    // not grow the block either.
    EXPECT_EQ(a.SizeMax(), a.Size() == 3 ? 4 : 2) << "a full array grows first";
  }
}

TEST(Array, ValuesTakenFromTheArrayItself) {
  // Growth and shifts change the slot the value lies in; the value must survive both.
  Array<String> full = Strings({"first", "second"});
  // Only a full array makes the next add replace the block that full[0] refers into; with a free
  // slot the case would test nothing.
  ASSERT_EQ(full.Size(), full.SizeMax());
  full.Add(full[0]);
  EXPECT_EQ(Joined(full), "first,second,first");

  Array<String> shift = Strings({"a", "b", "c"});
  // A free slot is needed here, so that the insertion shifts within the same block. The shift puts
  // a into slot 1, where the argument refers to b, yet b must arrive at the front.
  ASSERT_LT(shift.Size(), shift.SizeMax());
  shift.InsertWithOrder(shift[1], 0);
  EXPECT_EQ(Joined(shift), "b,a,b,c");
  // The array now holds b,a,b,c in a block of 4, so this insertion both grows and shifts while its
  // argument refers to slot 3.
  shift.InsertWithOrder(shift[3], 1);
  EXPECT_EQ(Joined(shift), "b,c,a,b,c") << "inserting into a full array from its own slot";

  Array<int> ints = Ints({7, 8});
  // The first add grows the full block from 2 to 4 slots and appends 8; the second fits and
  // appends 7.
  ints.Add(ints[1]).Add(ints[0]);
  EXPECT_EQ(Values(ints), (std::vector<int>{7, 8, 8, 7}));
}

TEST(Array, SearchesReportTheLowestPosition) {
  Array<int> a = Ints({5, 6, 5, 6});
  EXPECT_EQ(a.Find(6), 1);
  EXPECT_EQ(a.Find(9), -1);
  // The start value is neither a position nor the -1 of Find, so any write to the variable shows.
  int index = -99;
  EXPECT_TRUE(a.Contains(5, &index));
  EXPECT_EQ(index, 0);
  index = -99;
  EXPECT_FALSE(a.Contains(9, &index));
  EXPECT_EQ(index, -99) << "a failed search leaves the caller's variable alone";
  // A caller that needs no position may pass null.
  EXPECT_TRUE(a.Contains(6, nullptr));
  // The 5 at position 0 goes and the 6 from the end takes its place: 5,6,5,6 becomes 6,6,5.
  EXPECT_TRUE(a.Delete(5));
  EXPECT_EQ(Values(a), (std::vector<int>{6, 6, 5})) << "only the first 5 goes; the last fills it";

  const Array<String> names = Strings({"x", "ABC"});
  EXPECT_EQ(names.Find(String("abc")), 1);

  Array<void*> pointers;
  // Both objects hold the same value, so a comparison of the pointed-to values would report
  // position 0 instead of 1.
  int objects[2] = {1, 1};
  pointers.Add(&objects[0]).Add(&objects[1]);
  EXPECT_EQ(pointers.Find(&objects[1]), 1) << "pointers compare by address only";
}

TEST(Array, ClearKeepsTheBlockAndEmptyReleasesIt) {
  Array<int> a = Ints({1, 2, 3});
  a.Clear();
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.SizeMax(), 4);
  EXPECT_NE(a.GetEntries(), nullptr);
  a.Empty();
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.SizeMax(), 0);
  EXPECT_EQ(a.GetEntries(), nullptr);
  // On an array without elements this must leave the size at 0 and not take it to -1.
  a.DeleteLastEntry();
  EXPECT_EQ(a.Size(), 0);
  a.Add(4);
  EXPECT_EQ(a.SizeMax(), 2) << "an emptied array starts over";
}

TEST(Array, EqualityComparesThisArraysElements) {
  struct Case {
    std::vector<int> left, right;
    bool equal;
  };
  // The comparison runs over the left array's elements alone, so it is not symmetric: {1, 2}
  // equals {1, 2, 3}, but {1, 2, 3} does not equal {1, 2}. An empty left side equals everything
  // listed here.
  const Case cases[] = {
      {{}, {1, 2}, true},     {{1, 2}, {1, 2, 3}, true},  {{1, 2}, {1, 3}, false},
      {{1, 2}, {1, 2}, true}, {{1, 2, 3}, {1, 2}, false}, {{}, {}, true},
  };
  for (const Case& c : cases) {
    Array<int> left, right;
    for (int v : c.left) left.Add(v);
    for (int v : c.right) right.Add(v);
    EXPECT_EQ(left == right, c.equal) << "sizes " << c.left.size() << " and " << c.right.size();
  }
  // Two rules meet here: the case of the text is ignored, and so is the extra element on the
  // right.
  Array<String> lower = Strings({"abc"});
  const Array<String> upper = Strings({"ABC", "more"});
  EXPECT_TRUE(lower == upper);
}

TEST(Array, AssignmentGrowsButNeverShrinks) {
  Array<int> big;
  // This leaves a block of 16 slots with no live elements, so the assignment below has more room
  // than it needs.
  big.ForceNewSize(16).Clear();
  const Array<int> three = Ints({1, 2, 3});
  big = three;
  EXPECT_EQ(big.SizeMax(), 16);
  EXPECT_EQ(Values(big), (std::vector<int>{1, 2, 3}));

  Array<int>& alias = big;
  // Both sides are the same object. An assignment that released or cleared the target before
  // copying would lose the elements.
  big = alias;
  EXPECT_EQ(Values(big), (std::vector<int>{1, 2, 3})) << "self-assignment changes nothing";

  Array<int> copy(three);
  EXPECT_EQ(copy.SizeMax(), 4) << "a copy has the smallest capacity that holds it";
  // Copying an array without a block allocates nothing.
  const Array<int> none;
  const Array<int> copyOfNone(none);
  EXPECT_EQ(copyOfNone.SizeMax(), 0);
  EXPECT_EQ(copyOfNone.GetEntries(), nullptr);
}

TEST(Array, CopiesAreIndependent) {
  // The source lives on the heap so that it can be destroyed while the copy is still in use.
  auto* source = new Array<String>(Strings({"one", "two", "three"}));
  Array<String> copy(*source);
  ASSERT_NE(copy.GetEntries(), source->GetEntries());
  copy[0] = "uno";
  source->Add(String("four"));
  EXPECT_EQ(Joined(*source), "one,two,three,four");
  EXPECT_EQ(Joined(copy), "uno,two,three");
  // Equal text at different addresses: if the elements shared their text, deleting the source
  // below would take it from the copy.
  EXPECT_NE(copy[1].Get(), (*source)[1].Get()) << "every element owns its own text";
  delete source;
  EXPECT_EQ(Joined(copy), "uno,two,three");
}

TEST(Array, SlotsAreObjectsForTheirWholeLife) {
  // The counter is static and shared by the tests that use Tracked, so each of them starts it at
  // zero.
  Tracked::live = 0;
  {
    // This object accounts for one in every count up to the end of the block.
    const Tracked value(5);
    Array<Tracked> a;
    EXPECT_EQ(Tracked::live, 1) << "a new array holds no objects";
    a.Add(value);
    EXPECT_EQ(Tracked::live, 3) << "the first block holds two default-constructed slots";
    // The third element needs a block of 4: four slots plus the outside value make 5. The two
    // objects of the old block must be gone by then.
    a.Add(value).Add(value);
    EXPECT_EQ(Tracked::live, 5) << "growth destroys the old block";
    a.DeleteLastEntry();
    a.DeleteIndex(0);
    EXPECT_EQ(Tracked::live, 5) << "removal destroys nothing";
    // One element is left after the two removals, so the copy takes the smallest block of 2 slots:
    // 5 + 2 = 7.
    Array<Tracked> copy(a);
    EXPECT_EQ(Tracked::live, 7);
    // The four slots of this array are destroyed, leaving the outside value and the two slots of
    // the copy.
    a.Empty();
    EXPECT_EQ(Tracked::live, 3);
    // Three elements need a block of 4, so the count goes from 3 to 7, the unused fourth slot
    // included.
    a.ForceNewSize(3);
    EXPECT_EQ(Tracked::live, 7);
    EXPECT_EQ(a[2].value, 0) << "slots made by growth are default-constructed";
  }
  EXPECT_EQ(Tracked::live, 0) << "every object is destroyed exactly once";
}

TEST(Array, SortIntsAscending) {
  Array<int> a = Ints({3, -1, 2, 9, 0, 2});
  a.Sort(&Difference);
  EXPECT_EQ(Values(a), (std::vector<int>{-1, 0, 2, 2, 3, 9}));

  // A fixed seed makes a failing trial repeatable.
  std::mt19937 random(9);
  for (int trial = 0; trial < 50; ++trial) {
    Array<int> b;
    std::vector<int> expected;
    // Counts run from 0 to 199 with 50 possible values, so long arrays contain many duplicates,
    // and std::sort supplies the expected order.
    const int count = static_cast<int>(random() % 200);
    for (int i = 0; i < count; ++i) {
      const int v = static_cast<int>(random() % 50) - 25;
      b.Add(v);
      expected.push_back(v);
    }
    b.Sort(&Difference);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(b), expected);
  }
  a.Sort(nullptr);
  EXPECT_EQ(a.Size(), 6) << "no comparison: nothing happens";
}

TEST(Array, SortObjectsWithoutMovingBytes) {
  Array<String> names = Strings({"delta", "Alpha", "charlie", "BRAVO", "echo", "alpha"});
  // The comparison takes its arguments by value, so each call works on copies of the two elements.
  names.Sort([](String a, String b) { return a.Compare(b); });
  const std::string sorted = Joined(names);
  // Alpha and alpha compare as equal, and the test does not demand a stable sort, so either order
  // of the two passes.
  EXPECT_TRUE(sorted == "Alpha,alpha,BRAVO,charlie,delta,echo" ||
              sorted == "alpha,Alpha,BRAVO,charlie,delta,echo")
      << sorted;

  Tracked::live = 0;
  {
    Array<Tracked> a;
    std::mt19937 random(1);
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i) {
      // A hundred objects share 30 possible values, so duplicates are certain.
      const Tracked t(static_cast<int>(random() % 30));
      a.Add(t);
      expected.push_back(t.value);
    }
    // The count includes unused slots: 100 elements lie in a block of 128. Copies made for the
    // comparisons must be gone again when it is checked after the sort.
    const int before = Tracked::live;
    a.Sort([](Tracked x, Tracked y) { return x.value - y.value; });
    EXPECT_EQ(Tracked::live, before) << "sorting neither leaks nor loses objects";
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < a.Size(); ++i) EXPECT_EQ(a[i].value, expected[i]) << "position " << i;
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Array, SortInsideAComparisonKeepsTheOuterOrder) {
  // Each comparison of the outer sort runs a sort of its own on another array.
  static Array<int> inner;
  inner = Ints({3, 1, 2});
  // The lambda captures nothing and can therefore act as a plain function pointer; inner is static
  // so that it can be reached without a capture.
  auto descending = [](int a, int b) {
    // If Sort kept its comparison in shared state, this call would replace the outer one with
    // Difference, and the outer array would not come out descending.
    inner.Sort(&Difference);
    return b - a;
  };
  Array<int> outer = Ints({1, 5, 2, 4, 3});
  outer.Sort(descending);
  EXPECT_EQ(Values(outer), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Values(inner), (std::vector<int>{1, 2, 3}));
}

TEST(Array, GetEntryAndIndexReachTheSameSlot) {
  Array<double> a;
  a.Add(1.5).Add(2.5);
  // Addresses are compared, not values, so a returned copy or a second slot with an equal value
  // would not pass.
  EXPECT_EQ(&a.GetEntry(1), &a[1]);
  EXPECT_EQ(&a[0], a.GetEntries());
}

#ifdef _WIN32
// A breakpoint nobody handles ends a Windows process with the exception's code, abort with 3.
::testing::ExitedWithCode EndedByTheTrap() {
  // The exception code is an unsigned 32-bit value with its top bit set, while ExitedWithCode
  // takes an int, hence the cast.
  return ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_BREAKPOINT));
}
::testing::ExitedWithCode EndedByAbort() { return ::testing::ExitedWithCode(3); }
// Steps over a breakpoint instruction (one byte), as a debugger that continues does.
LONG WINAPI StepOverTrap(EXCEPTION_POINTERS* exception) {
  // Other exceptions go on to the next handler, so a real crash is not hidden.
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const auto next = reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress) + 1;
#ifdef _WIN64
  // Execution resumes at the address in the context record. Without this change the same
  // breakpoint would be hit again.
  exception->ContextRecord->Rip = next;
#else
  exception->ContextRecord->Eip = next;
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}
// The nonzero first argument puts this handler at the front of the vectored handlers, which run
// before the frame-based ones.
void ContinueAfterTraps() { AddVectoredExceptionHandler(1, &StepOverTrap); }
#else
::testing::KilledBySignal EndedByTheTrap() { return ::testing::KilledBySignal(SIGTRAP); }
::testing::KilledBySignal EndedByAbort() { return ::testing::KilledBySignal(SIGABRT); }
// A handler that returns: the process goes on after the trap instruction.
void ContinueAfterTraps() {
  // The empty handler replaces the default action of the signal, which ends the process.
  std::signal(SIGTRAP, [](int) {});
}
#endif

TEST(ArrayDeathTest, IndexOutOfRangeStopsAtATrap) {
  Array<int> a = Ints({1, 2});
  // Each statement runs in a child process, so its end does not stop the test program. An index
  // equal to the size is the first invalid one; the empty pattern accepts whatever the child
  // prints.
  EXPECT_EXIT(static_cast<void>(a[a.Size()]), EndedByTheTrap(), "");
  EXPECT_EXIT(static_cast<void>(a[-1]), EndedByTheTrap(), "");
  Array<String> none;
  EXPECT_EXIT(static_cast<void>(none[0]), EndedByTheTrap(), "");
}

TEST(ArrayDeathTest, ContinuingPastTheTrapStillStops) {
  // A handler that returns stands for a debugger that continues: the slot is never handed out.
  Array<int> a = Ints({1});
  // The array has size 1 but capacity 2, so slot 1 exists in the block and only the size check
  // refuses it. The handler must be installed before the access. If the access returned, the child
  // would exit with 0 and the expected abort would be missed.
  EXPECT_EXIT(
      {
        ContinueAfterTraps();
        static_cast<void>(a[1]);
        std::_Exit(0);
      },
      EndedByAbort(), "");
}
