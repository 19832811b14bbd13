// Managers of data objects.
//
// CDataManager<T> keeps a list of data objects (T derives from CData) in the order in which they
// were added, through GetDataList(), and finds them by name, by identity, by address or by index.
// The library instantiates it for CProfiler; other modules instantiate it for their own types.
//
// Ownership. A manager owns the objects in its list: ReleaseAllData and the destructor delete each
// of them exactly once, through its virtual destructor, taking each entry off the list before
// deleting it. An object whose destructor takes itself off the list finds itself already gone;
// one that does not is deleted once all the same; an address listed twice is deleted once, and a
// null entry is dropped without a delete.
// A copy of a manager (copy construction or assignment) lists the same addresses but owns none of
// them, not even objects added to it later: its ReleaseAllData and destructor only empty its list,
// so the objects are deleted by the manager they came from and by no other. A manager assigned
// to first deletes the objects it owned.
//
// Name look-up compares names as String does, without regard to ASCII letter case (an empty name
// matches only an empty name) and walks the whole list: the match with the highest version, the
// object constructed last, wins; among matches of equal version (copies) the earliest in the list.
//
// Managers are allocated with the global new, not through the library's allocator.
// Not thread-safe.
#pragma once

#include <VornCore/array.h>
#include <VornCore/data.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

namespace VornCore {

template <class T>
class CDataManager {
public:
  CDataManager();
  // A copy lists other's objects without owning them (see above).
  CDataManager(const CDataManager<T>& other);
  CDataManager<T>& operator=(const CDataManager<T>& other);
  // Releases all data as ReleaseAllData does, then frees the list.
  virtual ~CDataManager();

  // Deletes every object the manager owns and empties the list.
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
  // The list itself: objects are added through it and then belong to the manager.
  Array<T*>& GetDataList() { return m_dataList; }

protected:
  Array<T*> m_dataList;
  bool m_ownsData;
};

template <class T>
CDataManager<T>::CDataManager() : m_ownsData(true) {}

template <class T>
CDataManager<T>::CDataManager(const CDataManager<T>& other)
    : m_dataList(other.m_dataList), m_ownsData(false) {}

template <class T>
CDataManager<T>& CDataManager<T>::operator=(const CDataManager<T>& other) {
  if (this == &other) return *this;
  ReleaseAllData();
  m_dataList = other.m_dataList;
  m_ownsData = false;
  return *this;
}

template <class T>
CDataManager<T>::~CDataManager() {
  CDataManager<T>::ReleaseAllData();
}

template <class T>
void CDataManager<T>::ReleaseAllData() {
  if (!m_ownsData) {
    m_dataList.Clear();
    return;
  }
  while (m_dataList.Size() > 0) {
    T* data = m_dataList.GetEntry(0);
    // The last entry moves into slot 0, as when an object takes itself off the list; taking it off
    // here first means an object that does not is never deleted twice.
    m_dataList.DeleteIndex(0);
    while (m_dataList.Delete(data)) {
    }
    delete data;
  }
}

template <class T>
int CDataManager<T>::GetDataIndex(const String& name) const {
  int found = -1;
  for (int i = 0; i < m_dataList.Size(); ++i) {
    T* data = m_dataList.GetEntry(i);
    if (data == nullptr || !(data->GetName() == name)) continue;
    if (found < 0 || data->GetVersion() > m_dataList.GetEntry(found)->GetVersion()) found = i;
  }
  return found;
}

template <class T>
T* CDataManager<T>::GetData(const String& name) const {
  int index = GetDataIndex(name);
  return index >= 0 ? m_dataList.GetEntry(index) : nullptr;
}

template <class T>
T* CDataManager<T>::GetDataByID(const UniqueID& id) const {
  for (int i = 0; i < m_dataList.Size(); ++i) {
    T* data = m_dataList.GetEntry(i);
    if (data != nullptr && data->GetUniqueID() == id) return data;
  }
  return nullptr;
}

template <class T>
int CDataManager<T>::GetDataIndex(const T* data) const {
  for (int i = 0; i < m_dataList.Size(); ++i) {
    if (m_dataList.GetEntry(i) == data) return i;
  }
  return -1;
}

template <class T>
T* CDataManager<T>::GetData(int index) const {
  return index >= 0 && index < m_dataList.Size() ? m_dataList.GetEntry(index) : nullptr;
}

} // namespace VornCore
