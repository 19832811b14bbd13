// CStorageWriter: the paths that leave the current cell, through the storage's own steps.
#include <VornCore/storage_writer.h>

namespace VornCore {

bool CStorageWriter::Grow(CIOStorage& storage, uint32_t used, unsigned int n) {
  storage.m_currentCell->usedSize = used;
  return storage.Grow(n);
}

void CStorageWriter::Append(CIOStorage& storage, uint32_t used, unsigned char* position,
                            const char* data, std::size_t n) {
  storage.m_currentCell->usedSize = used;
  storage.m_position = position;
  storage.AppendBytes(data, n);
}

} // namespace VornCore
