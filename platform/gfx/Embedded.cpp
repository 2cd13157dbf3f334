/*
 * Scans the embedded file table for an exact name and hands back a view of its bytes, uncopied.
 */
#include "platform/gfx/internal/Embedded.h"

namespace gfx::detail {

bool FindEmbedded(std::string_view name, std::string_view* contents) {
  for (int i = 0; i < kEmbeddedFileCount; ++i)
    if (name == kEmbeddedFiles[i].name) {
      *contents = std::string_view(kEmbeddedFiles[i].data, kEmbeddedFiles[i].size);
      return true;
    }
  return false;
}

}  // namespace gfx::detail
