#include "platform/engine/SceneManager.h"
#include "resources/Loadable.h"

namespace resources {

std::size_t Loadable::UnloadUnusedAssets() {
  if (engine::SceneManager::isLoading()) return 0;
  auto& unused = Unused();
  std::size_t unloaded = 0;
  // Unloading an asset releases its packages, which join the list behind it.
  for (std::size_t i = 0; i < unused.size();) {
    std::shared_ptr<Loadable> item = unused[i];
    if (item->Count > 0 || item->status == LoadableStatus::UnLoaded) {
      unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!item->isDone()) {
      ++i;
      continue;
    }
    item->Unload();  // removes it from the list
    ++unloaded;
  }
  return unloaded;
}

}  // namespace resources
