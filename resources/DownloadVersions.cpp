#include "resources/DownloadVersions.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {

DownloadVersions::DownloadVersions() = default;
DownloadVersions::~DownloadVersions() = default;

void DownloadVersions::Start() {
  downloadedBytes = 0;
  finishedBytes_ = 0;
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
  // Everything is queued at once: the pool's workers take the packages in list order without
  // waiting for a frame, and what they finished is taken in the tick that reaps it. Each worker
  // moves its verified file into the download folder itself: a thousand renames beside the
  // frames, and nothing left to wait for once the last package is in. Until the new catalogue
  // is made local nothing names these files, as their names hold their MD5.
  for (const auto& entry : bundles) {
    const std::string stored = packages::StoredName(entry.name, entry.md5);
    running_.push_back(
        {entry, Download::DownloadAsync({Versions::GetDownloadURL(entry.name),
                                         files::Join(folder_, stored), entry.md5, entry.length,
                                         Versions::GetDownloadDataPath(stored)})});
  }
}

void DownloadVersions::Update() {
  // The states follow one another within a tick as far as the work allows: only the downloads
  // take frames. Each state passed is reported to `updated` in order.
  for (;;) {
    const UpdateState before = updateState;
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
    if (status != OperationStatus::Processing || updateState == before) return;
  }
}

void DownloadVersions::Fail(const std::string& error) {
  for (auto& r : running_) r.download->Cancel();
  running_.clear();
  Finish(error);
  updated.Invoke(this);
}

void DownloadVersions::UpdateDown() {
  std::int64_t runningBytes = 0;
  const Download* failed = nullptr;
  std::erase_if(running_, [&](const Running& r) {
    const Download& d = *r.download;
    if (d.status() == DownloadStatus::Failed && !failed) failed = &d;
    if (d.status() != DownloadStatus::Success) {
      runningBytes += std::min<std::int64_t>(d.downloadedBytes(), r.entry.length);
      return false;
    }
    finishedBytes_ += r.entry.length;
    downloaded_.push_back(r.entry);
    return true;
  });
  if (failed) {
    Fail("down error:::" + failed->error());
    return;
  }
  downloadedBytes = finishedBytes_ + runningBytes;
  progress = totalSize > 0 ? std::clamp(static_cast<float>(static_cast<double>(downloadedBytes) /
                                                           static_cast<double>(totalSize)),
                                        0.0f, 1.0f)
                           : 0.0f;
  updated.Invoke(this);
  if (running_.empty()) updateState = UpdateState::Delete;
}

void DownloadVersions::UpdateDelete() {
  std::string error;
  for (const auto& entry : deletes) {
    // The workers have moved this update's files in already: one of them is never deleted.
    const bool downloaded = std::any_of(downloaded_.begin(), downloaded_.end(), [&](const auto& d) {
      return d.name == entry.name && d.md5 == entry.md5;
    });
    if (!downloaded &&
        !files::Remove(Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5)),
                       &error))
      engine::EngineLog::Warning(error);
  }
  updated.Invoke(this);
  updateState = UpdateState::Move;
}

void DownloadVersions::UpdateMove() {
  // Each worker has moved its own file into the download folder.
  updated.Invoke(this);
  updateState = UpdateState::Finish;
}

void DownloadVersions::UpdateFinish() {
  // The temporary folder is empty by now but for stray halves of killed runs.
  std::string error;
  if (!files::Remove(folder_, &error)) engine::EngineLog::Warning(error);
  Finish();
}

}  // namespace resources
