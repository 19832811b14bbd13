// An element type that counts its live objects and assignments, for the container tests.
#pragma once

#include <gtest/gtest.h>

namespace VornTest {

struct Tracked {
  static int live;        // objects constructed and not yet destroyed
  static int assignments; // copy assignments since the last Reset
  static void Reset() { assignments = 0; }

  Tracked() { ++live; }
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& other) : value(other.value) {
    EXPECT_EQ(other.marker, kAlive) << "copied from a destroyed object";
    ++live;
  }
  Tracked& operator=(const Tracked& other) {
    EXPECT_EQ(marker, kAlive) << "assigned to a destroyed object";
    EXPECT_EQ(other.marker, kAlive) << "assigned from a destroyed object";
    value = other.value;
    ++assignments;
    return *this;
  }
  ~Tracked() {
    EXPECT_EQ(marker, kAlive) << "destroyed twice";
    marker = 0;
    --live;
  }
  friend bool operator==(const Tracked& a, const Tracked& b) { return a.value == b.value; }

  static constexpr int kAlive = 0x7a11;
  int value = 0;
  int marker = kAlive;
};

inline int Tracked::live = 0;
inline int Tracked::assignments = 0;

} // namespace VornTest
