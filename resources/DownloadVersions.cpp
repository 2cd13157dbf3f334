#include "resources/DownloadVersions.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {

void DownloadVersions::Start() {
  downloadedBytes = 0;
  finishedBytes_ = 0;
  next_ = 0;
  running_.clear();
  downloaded_.clear();
  updateState = UpdateState::Down;
  folder_ = Versions::GetTemporaryDownloadFolder(Versions::ServerResVersion);
  Operation::Start();
  if (bundles.empty() && deletes.empty()) {
    Finish();
    return;
  }
  if (totalSize == 0)
    for (const auto& entry : bundles) totalSize += entry.length;
}

void DownloadVersions::Update() {
  switch (updateState) {
    case UpdateState::Down:
      UpdateDown();
      break;
    case UpdateState::Delete:
      UpdateDelete();
      break;
    case UpdateState::Move:
      UpdateMove();
      break;
    case UpdateState::Finish:
      UpdateFinish();
      break;
  }
}

void DownloadVersions::Fail(const std::string& error) {
  for (auto& r : running_) r.download->Cancel();
  running_.clear();
  Finish(error);
  updated.Invoke(this);
}

void DownloadVersions::UpdateDown() {
  // Keep the downloader busy: it runs at most MaxDownloads at once, in list order.
  while (next_ < bundles.size() &&
         running_.size() < static_cast<std::size_t>(Download::MaxDownloads)) {
    const packages::CatalogueEntry& entry = bundles[next_++];
    const std::string stored = packages::StoredName(entry.name, entry.md5);
    running_.push_back(
        {entry, Download::DownloadAsync({Versions::GetDownloadURL(entry.name),
                                         files::Join(folder_, stored), entry.md5, entry.length})});
  }
  std::int64_t runningBytes = 0;
  for (auto it = running_.begin(); it != running_.end();) {
    const Download& d = *it->download;
    if (d.status() == DownloadStatus::Failed) {
      Fail("down error:::" + d.error());
      return;
    }
    if (d.status() == DownloadStatus::Success) {
      finishedBytes_ += it->entry.length;
      downloaded_.push_back(it->entry);
      it = running_.erase(it);
      continue;
    }
    runningBytes += std::min<std::int64_t>(d.downloadedBytes(), it->entry.length);
    ++it;
  }
  downloadedBytes = finishedBytes_ + runningBytes;
  progress = totalSize > 0 ? std::clamp(static_cast<float>(static_cast<double>(downloadedBytes) /
                                                           static_cast<double>(totalSize)),
                                        0.0f, 1.0f)
                           : 0.0f;
  updated.Invoke(this);
  if (next_ >= bundles.size() && running_.empty()) updateState = UpdateState::Delete;
}

void DownloadVersions::UpdateDelete() {
  std::string error;
  for (const auto& entry : deletes)
    if (!files::Remove(Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5)),
                       &error))
      engine::EngineLog::Warning(error);
  updated.Invoke(this);
  updateState = UpdateState::Move;
}

void DownloadVersions::UpdateMove() {
  std::string error;
  for (const auto& entry : downloaded_) {
    const std::string stored = packages::StoredName(entry.name, entry.md5);
    if (!files::Move(files::Join(folder_, stored), Versions::GetDownloadDataPath(stored), &error)) {
      Finish(error);
      updated.Invoke(this);
      return;
    }
    engine::KillPoint::Hit("download-moved");
  }
  updated.Invoke(this);
  updateState = UpdateState::Finish;
}

void DownloadVersions::UpdateFinish() {
  std::string error;
  if (!files::Remove(folder_, &error)) engine::EngineLog::Warning(error);
  Finish();
}

}  // namespace resources
