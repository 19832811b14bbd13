// Reference-tracked data objects.
//
// CData is the base of the engine's named data objects (profilers here; the engine's modules derive
// their own). Each object carries a type code for its heirs, a name, a version and a UniqueID, and
// records which other data objects use it and how many times:
//
//   texture->IncUserRef(material);   // material now holds one reference to texture
//   texture->IncUserRef(material);   // ... two
//   texture->DecUserRef(material);   // ... one; a DecUserRef at one drops the user
//   texture->RemoveUser(material);   // drops the user whatever its count
//
// Users are recorded by address only: an object never owns, deletes or looks into its users,
// except to name one in a warning. The counts are bookkeeping: nothing is deleted when they reach
// zero; destroying an object is its owner's decision. Wrong releases write a warning to the log.
// A user removed from the middle of the list is replaced there by the last one, so the order of
// the users is not kept.
//
// Versions come from a process-wide creation counter that starts at 0 when the library is loaded
// and rises by one for every object constructed: a higher version means a later object. A copy
// (copy construction or assignment) takes its source's version, identity, name, type, users and
// counts; the copy's lists are its own.
//
// The weak handle. Every object owns two cells on the global heap: the handle, holding the
// object's address, and the holders count, 0 at construction. The library never changes the count;
// code that keeps the handle beyond the object's life raises it, and lowers it when it lets go.
// An object destroyed while the count is 0 frees both cells; otherwise it sets the handle to null
// and leaves both cells to the holders, the last of which frees them with delete.
//
// Objects are allocated through the current allocator.
//
// Threads: the creation and identity counters are taken atomically, so data objects may be
// constructed on several threads at once and never share a version or an identity. One object,
// its user lists and its handle belong to one thread at a time: IncUserRef, DecUserRef and
// RemoveUser on one object from two threads at once need the caller's lock.
#pragma once

#include <VornCore/allocator.h>
#include <VornCore/array.h>
#include <VornCore/export.h>
#include <VornCore/int_arrays.h>
#include <VornCore/string.h>
#include <VornCore/unique_id.h>

#include <cstdint>

namespace VornCore {

class CData;

VORN_CORE_EXTERN_TEMPLATE(Array<CData*>);

class VORN_CORE_API CData : public CAllocateable {
public:
  // Type 0, no name, the next version, a new identity, no users, a fresh handle.
  CData();
  // Same version and identity as other; a handle of its own with no holders.
  CData(const CData& other);
  // Takes everything but the handle, which stays this object's own.
  CData& operator=(const CData& other);
  virtual ~CData();

  // Drops user whatever its count; false (and a warning) if it was not a user.
  virtual bool RemoveUser(CData* user);
  // One more reference by user; a new user enters at the end of the list with a count of 1.
  virtual void IncUserRef(CData* user);
  // One reference fewer by user, which leaves the list when its count was 1. A user not in the
  // list changes nothing and writes a warning.
  virtual void DecUserRef(CData* user);
  virtual void SetName(const char* name);
  // A duplicate made by the heir; null here.
  virtual CData* GetCopy();

  String& GetName() { return m_name; }
  unsigned int GetDataType() const { return m_dataType; }
  int GetVersion() const { return m_version; }
  const UniqueID& GetUniqueID() const { return m_uniqueID; }
  void SetUniqueID(const UniqueID& id);

  // Whether user is a user; if so and count is not null, its reference count is stored there.
  bool IsUser(CData* user, int* count) const;
  int GetNumUsers() const { return m_users.Size(); }
  // The user at index, or null for an index outside the list.
  CData* GetUser(int index) const;
  Array<CData*>& GetUserList() { return m_users; }
  // The sum of all user counts.
  int GetNumTotalRef() const;

  // The weak handle and its holders count (see above).
  CData** GetHandle() const { return m_handle; }
  uint32_t* GetHandleHolders() const { return m_handleHolders; }

protected:
  uint32_t m_dataType = 0;
  String m_name;
  int32_t m_version;
  UniqueID m_uniqueID;
  Array<CData*> m_users;
  CArrayInt m_userCounts; // parallel to m_users: entry i counts the references of user i
  CData** m_handle;
  uint32_t* m_handleHolders;

private:
  int FindUser(const CData* user) const;
  void RemoveUserAt(int index);
};

} // namespace VornCore
