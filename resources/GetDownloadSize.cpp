#include "resources/GetDownloadSize.h"

#include <chrono>

#include "resources/Versions.h"

namespace resources {

void GetDownloadSize::Start() {
  totalSize = 0;
  deleteSize = 0;
  result.clear();
  deletes.clear();
  next_ = 0;
  Operation::Start();
}

void GetDownloadSize::Update() {
  auto local = Versions::Manifest();
  if (!local || local->assets.empty()) {
    Finish("local assetsList is null");
    return;
  }
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(kSecondsPerFrame));
  for (bool first = true; next_ < bundles.size(); first = false) {
    if (!first && std::chrono::steady_clock::now() >= until) break;
    const packages::CatalogueEntry& entry = bundles[next_++];
    if (entry.type != packages::CatalogueEntry::kNeededBeforePlay) continue;
    const packages::CatalogueEntry* mine = local->Find(entry.name);
    if (mine && mine->md5 == entry.md5) continue;
    if (Versions::IsDownloaded(entry) || Versions::IsPacked(entry)) continue;
    result.push_back(entry);
    totalSize += entry.length;
  }
  progress = bundles.empty() ? 1.0f : static_cast<float>(next_) / bundles.size();
  if (next_ >= bundles.size()) Finish();
}

}  // namespace resources
