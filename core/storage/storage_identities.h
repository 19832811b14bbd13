// The UniqueIDs that CIOStorage::GetUniqueID hands out. A UniqueID has a virtual destructor, so it
// cannot be made over the 24 bytes of its record; the storage keeps one object per record address
// instead, in a node container whose elements never move, so each returned reference stays valid
// until the content is discarded. The null address holds the null identity of a record that did
// not fit.
#pragma once

#include <VornCore/storage.h>
#include <VornCore/unique_id.h>

#include <map>

namespace VornCore {

struct CIOStorage::IdentityCopies {
  std::map<const unsigned char*, UniqueID> byRecord;
};

} // namespace VornCore
