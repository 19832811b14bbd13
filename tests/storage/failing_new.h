// Makes the global operator new of the test process fail on demand. The test program replaces the
// global operators (failing_new.cpp), and the shared library uses them too, so the library's own
// allocations fail as well.
#pragma once

namespace VornTest {

// While alive, the operator new call number `skip` (0: the next one) throws std::bad_alloc (the
// nothrow forms return null); every other call is served.
class FailingNew {
public:
  explicit FailingNew(int skip);
  ~FailingNew();
  FailingNew(const FailingNew&) = delete;
  FailingNew& operator=(const FailingNew&) = delete;

  // Whether the failure has happened.
  bool Failed() const;
};

} // namespace VornTest
