#include <VornCore/data.h>
#include <VornCore/log.h>

#include "base/array_instantiation.h"

#include <atomic>
#include <memory>

namespace VornCore {

VORN_ARRAY_INSTANTIATIONS_BEGIN
template class VORN_CORE_API Array<CData*>;
VORN_ARRAY_INSTANTIATIONS_END

namespace {

// Version of the next data object constructed; 0 at load, since the library's statics start afresh.
// Counted unsigned, so that it wraps instead of overflowing; versions are its signed reading.
// Taken atomically, like the identity counter, so that objects built on several threads at once
// never share a version.
std::atomic<uint32_t> g_nextVersion{0};

// Text for a name in a warning: a String without text prints as an empty name.
const char* NameText(const String& name) { return name.IsValid() ? name.Get() : ""; }

// A fresh weak handle for object: both cells or, when the second cannot be had, neither.
void NewHandle(CData* object, CData**& handle, uint32_t*& holders) {
  std::unique_ptr<CData*> handleCell(new CData*(object));
  holders = new uint32_t(0);
  handle = handleCell.release();
}

} // namespace

// The cells are allocated in the body, where a refused second cell can give back the first; the
// destructor, which frees them otherwise, does not run for a constructor that throws.
CData::CData()
    : m_version(static_cast<int32_t>(g_nextVersion.fetch_add(1, std::memory_order_relaxed))),
      m_handle(nullptr), m_handleHolders(nullptr) {
  m_uniqueID.Generate();
  NewHandle(this, m_handle, m_handleHolders);
}

CData::CData(const CData& other)
    : CAllocateable(other), m_dataType(other.m_dataType), m_name(other.m_name),
      m_version(other.m_version), m_uniqueID(other.m_uniqueID), m_users(other.m_users),
      m_userCounts(other.m_userCounts), m_handle(nullptr), m_handleHolders(nullptr) {
  NewHandle(this, m_handle, m_handleHolders);
}

CData& CData::operator=(const CData& other) {
  if (this == &other) return *this;
  m_dataType = other.m_dataType;
  m_name = other.m_name;
  m_version = other.m_version;
  m_uniqueID = other.m_uniqueID;
  m_users = other.m_users;
  m_userCounts = other.m_userCounts;
  return *this;
}

CData::~CData() {
  if (*m_handleHolders == 0) {
    delete m_handle;
    delete m_handleHolders;
  } else {
    // The holders still have the cells: they learn that the object is gone and free them.
    *m_handle = nullptr;
  }
}

int CData::FindUser(const CData* user) const {
  for (int i = 0; i < m_users.Size(); ++i) {
    if (m_users.GetEntry(i) == user) return i;
  }
  return -1;
}

void CData::RemoveUserAt(int index) {
  // The last entry fills the hole in both lists, so they stay parallel.
  m_users.DeleteIndex(index);
  m_userCounts.DeleteIndex(index);
}

bool CData::RemoveUser(CData* user) {
  int index = FindUser(user);
  if (index < 0) {
    LogWarning("try to 'totally' dereference a WRONG user [%s] in a data [%s]\n",
               user != nullptr ? NameText(user->GetName()) : "(null)", NameText(m_name));
    return false;
  }
  RemoveUserAt(index);
  return true;
}

void CData::IncUserRef(CData* user) {
  int index = FindUser(user);
  if (index >= 0) {
    ++m_userCounts[index];
    return;
  }
  m_users.Add(user);
  m_userCounts.Add(1);
}

void CData::DecUserRef(CData* user) {
  int index = FindUser(user);
  if (index < 0) {
    LogWarning("try to dereference the data [%s] of type [%d] by wrong user\n", NameText(m_name),
               static_cast<int>(m_dataType));
    return;
  }
  if (m_userCounts[index] == 1) {
    RemoveUserAt(index);
  } else {
    --m_userCounts[index];
  }
}

void CData::SetName(const char* name) { m_name = name; }

CData* CData::GetCopy() { return nullptr; }

void CData::SetUniqueID(const UniqueID& id) {
  m_uniqueID.Set(id.GetCreationTime(), id.GetDifferentCounter());
}

bool CData::IsUser(CData* user, int* count) const {
  int index = FindUser(user);
  if (index < 0) return false;
  if (count != nullptr) *count = static_cast<int>(m_userCounts[index]);
  return true;
}

CData* CData::GetUser(int index) const {
  return index >= 0 && index < m_users.Size() ? m_users.GetEntry(index) : nullptr;
}

int CData::GetNumTotalRef() const {
  uint32_t total = 0;
  for (int i = 0; i < m_userCounts.Size(); ++i) total += m_userCounts[i];
  return static_cast<int>(total);
}

} // namespace VornCore
