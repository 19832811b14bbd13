// UniqueID: the identity of a data object, for as long as the object and its files exist.
//
// An identity pairs the calendar second at which it was generated (signed 64-bit seconds since
// 1970-01-01 00:00:00 UTC) with the value of a process-wide generation counter, so identities of
// one process differ by their counter and identities of different runs by their time. The counter
// starts at 0 when the library is loaded and is shared with the construction of every data
// object. It is taken atomically: identities generated on any number of threads at once never
// share a counter (until it wraps after 4294967296 generations).
//
// The null identity has both fields 0. Identities compare equal field by field; there is no
// ordering. They are plain values: a copy, or Set, gives two equal identities.
//
// Objects come from the current allocator (CAllocateable), and so do the element blocks of an
// Array<UniqueID>, which is exported from the library.
#pragma once

#include <VornCore/allocator.h>
#include <VornCore/array.h>
#include <VornCore/export.h>
#include <VornCore/string.h>

#include <cstdint>

namespace VornCore {

class VORN_CORE_API UniqueID : public CAllocateable {
public:
  UniqueID() : m_creationTime(0), m_counter(0) {}
  UniqueID(const UniqueID& other) = default;
  UniqueID& operator=(const UniqueID& other) = default;
  virtual ~UniqueID();

  // Stamps the current calendar second and the counter's value; the counter then moves on.
  void Generate();
  void Set(int64_t creationTime, uint32_t counter) {
    m_creationTime = creationTime;
    m_counter = counter;
  }
  void Null() { Set(0, 0); }

  int64_t GetCreationTime() const { return m_creationTime; }
  uint32_t GetDifferentCounter() const { return m_counter; }

  bool operator==(const UniqueID& other) const {
    return m_creationTime == other.m_creationTime && m_counter == other.m_counter;
  }
  bool operator!=(const UniqueID& other) const { return !(*this == other); }

  // The creation time as local date and time in the C library's fixed 26-character form,
  // "Wed Jun 30 21:49:08 1993\n" (line feed included). A time that cannot be shown (negative, or
  // beyond the year 9999) logs the error line "ctime_s failed due to an invalid argument." and
  // gives the text "ERROR: ctime_s failed due to an invalid argument".
  String GetPrintableTime() const;

private:
  int64_t m_creationTime;
  uint32_t m_counter;
};

VORN_CORE_EXTERN_TEMPLATE(Array<UniqueID>);

} // namespace VornCore
