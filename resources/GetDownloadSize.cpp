#include "resources/GetDownloadSize.h"

#include <chrono>
#include <limits>

#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {

void GetDownloadSize::Start() {
  totalSize = 0;
  deleteSize = 0;
  result.clear();
  deletes.clear();
  next_ = 0;
  longest_ = nullptr;
  Operation::Start();
  // The first slice at once: an install whose check fits in it has its answer in this frame.
  UpdateNow();
}

std::string GetDownloadSize::CheckLength(const packages::CatalogueEntry& entry) const {
  if (entry.length < 0) return "\"" + entry.name + "\": negative length";
  if (entry.length == 0 && entry.md5 != kEmptyMd5)
    return "\"" + entry.name + "\": length 0 for a file whose MD5 is not that of no bytes";
  if (entry.length > std::numeric_limits<std::int64_t>::max() - totalSize) {
    // The sum of sizes that real files have fits by far; the longest of the entries summed is
    // the one whose length is wrong, not the one that happened to come last.
    const packages::CatalogueEntry& wrong =
        longest_ && longest_->length > entry.length ? *longest_ : entry;
    return "\"" + wrong.name + "\": its length " + std::to_string(wrong.length) +
           " makes the total overflow";
  }
  return {};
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
    if (std::string error = CheckLength(entry); !error.empty()) {
      VerifiedFiles::Flush();
      Finish(error);
      return;
    }
    VerifiedFiles::Range where;
    if (Versions::LocatePackage(entry, &where)) continue;
    // A package loaded on demand is fetched here only to replace a damaged stored copy.
    if (entry.type != packages::CatalogueEntry::kNeededBeforePlay &&
        !files::Exists(Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5))))
      continue;
    result.push_back(entry);
    totalSize += entry.length;
    if (!longest_ || entry.length > longest_->length) longest_ = &entry;
  }
  VerifiedFiles::Flush();
  progress = bundles.empty() ? 1.0f : static_cast<float>(next_) / bundles.size();
  if (next_ >= bundles.size()) Finish();
}

}  // namespace resources
