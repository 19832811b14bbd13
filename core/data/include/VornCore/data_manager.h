// Managers of data objects.
//
// CDataManager<T> keeps a list of data objects (T derives from CData) in the order in which they
// were added, through GetDataList(), and finds them by name, by identity, by address or by index.
// The library instantiates it for CProfiler; other modules instantiate it for their own types.
//
// Ownership, entry by entry. A manager owns the objects added to its list (through GetDataList;
// every profiler adds itself to the global manager when constructed) and borrows the ones it took
// over from another manager by copy construction or assignment. ReleaseAllData and the destructor
// empty the list and delete each owned object exactly once, through its virtual destructor, taking
// each entry off the list before deleting it; borrowed objects are left to their owner. An object
// whose destructor takes itself off the list finds itself already gone; one that does not is
// deleted once all the same; an address listed twice is deleted once, and a null entry is dropped
// without a delete.
//   - A copy borrows every entry of its source; objects added to it afterwards are its own.
//   - Assignment replaces the list by a copy of other's. The objects the target owned that other
//     lists too stay listed and stay the target's, so that a snapshot can be restored:
//       CProfilerManager saved(*ProfilerManager);
//       ...
//       *ProfilerManager = saved; // the profilers saved still belong to the global manager
//     The objects the target owned that other does not list are deleted, after the new list is in
//     place; other's remaining entries are borrowed.
//   - Self-assignment changes nothing.
// So no object is owned by two managers unless it was added to both. A borrowed entry is an
// address only: its owner may delete it while a copy still lists it (a profiler leaves the global
// manager's list, not a copy's), so a copy's entries may be used only while their owner keeps them.
//
// Name look-up compares names as String does, without regard to ASCII letter case (an empty name
// matches only an empty name) and walks the whole list: the match with the highest version, the
// object constructed last, wins; among matches of equal version (copies) the earliest in the list.
//
// Managers are allocated with the global new, not through the library's allocator.
// Threads: single-threaded by design. One manager, its list and the objects it finds are used by
// one thread at a time; separate managers on separate threads share nothing.
#pragma once

#include <VornCore/array.h>
#include <VornCore/data.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

namespace VornCore {

template <class T> class CDataManager {
public:
  CDataManager();
  // A copy lists other's objects and borrows them all (see above).
  CDataManager(const CDataManager<T>& other);
  // Takes other's list; keeps the owned objects other lists too, deletes the others it owned.
  CDataManager<T>& operator=(const CDataManager<T>& other);
  // Releases all data as ReleaseAllData does, then frees the list.
  virtual ~CDataManager();

  // Empties the list, deleting every object the manager owns.
  virtual void ReleaseAllData();

  // The object with that name and the highest version, or null.
  T* GetData(const String& name) const;
  // Index of the object GetData(name) returns, or -1.
  int GetDataIndex(const String& name) const;
  // The first object with that identity, or null.
  T* GetDataByID(const UniqueID& id) const;
  // Index of the first entry with that address, or -1.
  int GetDataIndex(const T* data) const;
  // The entry at index, or null for an index outside the list.
  T* GetData(int index) const;
  T* operator[](int index) const { return GetData(index); }
  int GetNumData() const { return m_dataList.Size(); }
  int Size() const { return m_dataList.Size(); }
  // The list itself: objects added through it belong to the manager; borrowed entries stay
  // borrowed while they are listed.
  Array<T*>& GetDataList() { return m_dataList; }

protected:
  // Whether data is listed and not borrowed.
  bool Owns(T* data) const;

  Array<T*> m_dataList;
  // The borrowed addresses: every other entry of the list is owned. Addresses that have left the
  // list are forgotten at the next assignment or release.
  Array<T*> m_borrowed;
};

template <class T> CDataManager<T>::CDataManager() = default;

template <class T>
CDataManager<T>::CDataManager(const CDataManager<T>& other)
    : m_dataList(other.m_dataList), m_borrowed(other.m_dataList) {}

template <class T> CDataManager<T>& CDataManager<T>::operator=(const CDataManager<T>& other) {
  if (this == &other) return *this;
  // Everything that allocates comes before the list changes, so that a failed allocation leaves
  // the manager listing and owning what it did; an extra borrowed address that is not listed
  // changes nothing.
  Array<T*> dropped;
  for (int i = 0; i < m_dataList.Size(); ++i) {
    T* data = m_dataList.GetEntry(i);
    if (Owns(data) && other.m_dataList.Find(data) < 0) dropped.AddUnique(data);
  }
  for (int i = 0; i < other.m_dataList.Size(); ++i) {
    T* data = other.m_dataList.GetEntry(i);
    if (data != nullptr && !Owns(data)) m_borrowed.AddUnique(data);
  }
  m_dataList = other.m_dataList;
  for (int i = m_borrowed.Size() - 1; i >= 0; --i) {
    if (m_dataList.Find(m_borrowed.GetEntry(i)) < 0) m_borrowed.DeleteIndex(i);
  }
  // A list that could not grow was not copied: the dropped objects are still listed.
  if (m_dataList.Size() != other.m_dataList.Size()) return *this;
  // Deleted only now: an object that takes itself off the list finds itself gone already.
  for (int i = 0; i < dropped.Size(); ++i) delete dropped.GetEntry(i);
  return *this;
}

template <class T> CDataManager<T>::~CDataManager() { CDataManager<T>::ReleaseAllData(); }

template <class T> void CDataManager<T>::ReleaseAllData() {
  while (m_dataList.Size() > 0) {
    T* data = m_dataList.GetEntry(0);
    // The last entry moves into slot 0, as when an object takes itself off the list; taking it off
    // here first means an object that does not is never deleted twice.
    m_dataList.DeleteIndex(0);
    while (m_dataList.Delete(data)) {
    }
    if (!m_borrowed.Delete(data)) delete data;
  }
  m_borrowed.Clear();
}

template <class T> bool CDataManager<T>::Owns(T* data) const {
  return data != nullptr && m_dataList.Find(data) >= 0 && m_borrowed.Find(data) < 0;
}

template <class T> int CDataManager<T>::GetDataIndex(const String& name) const {
  int found = -1;
  for (int i = 0; i < m_dataList.Size(); ++i) {
    T* data = m_dataList.GetEntry(i);
    if (data == nullptr || !(data->GetName() == name)) continue;
    if (found < 0 || data->GetVersion() > m_dataList.GetEntry(found)->GetVersion()) found = i;
  }
  return found;
}

template <class T> T* CDataManager<T>::GetData(const String& name) const {
  int index = GetDataIndex(name);
  return index >= 0 ? m_dataList.GetEntry(index) : nullptr;
}

template <class T> T* CDataManager<T>::GetDataByID(const UniqueID& id) const {
  for (int i = 0; i < m_dataList.Size(); ++i) {
    T* data = m_dataList.GetEntry(i);
    if (data != nullptr && data->GetUniqueID() == id) return data;
  }
  return nullptr;
}

template <class T> int CDataManager<T>::GetDataIndex(const T* data) const {
  for (int i = 0; i < m_dataList.Size(); ++i) {
    if (m_dataList.GetEntry(i) == data) return i;
  }
  return -1;
}

template <class T> T* CDataManager<T>::GetData(int index) const {
  return index >= 0 && index < m_dataList.Size() ? m_dataList.GetEntry(index) : nullptr;
}

} // namespace VornCore
