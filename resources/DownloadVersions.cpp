#include "resources/DownloadVersions.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {

struct DownloadVersions::Mover {
  std::thread thread;
  std::atomic<bool> done{false};
  std::string error;  // written before `done`
  ~Mover() {
    if (thread.joinable()) thread.join();
  }
};

DownloadVersions::DownloadVersions() = default;
DownloadVersions::~DownloadVersions() = default;

void DownloadVersions::Start() {
  mover_.reset();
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
  // waiting for a frame, and what they finished is taken in the tick that reaps it.
  for (const auto& entry : bundles) {
    const std::string stored = packages::StoredName(entry.name, entry.md5);
    running_.push_back(
        {entry, Download::DownloadAsync({Versions::GetDownloadURL(entry.name),
                                         files::Join(folder_, stored), entry.md5, entry.length})});
  }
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
  for (const auto& entry : deletes)
    if (!files::Remove(Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5)),
                       &error))
      engine::EngineLog::Warning(error);
  updated.Invoke(this);
  updateState = UpdateState::Move;
  StartMoving();  // usually done by the next frame
}

void DownloadVersions::StartMoving() {
  std::vector<std::pair<std::string, std::string>> moves;
  for (const auto& entry : downloaded_) {
    const std::string stored = packages::StoredName(entry.name, entry.md5);
    moves.emplace_back(files::Join(folder_, stored), Versions::GetDownloadDataPath(stored));
  }
  mover_ = std::make_unique<Mover>();
  mover_->thread = std::thread([mover = mover_.get(), moves = std::move(moves), folder = folder_] {
    try {
      bool moved = true;
      for (const auto& [from, to] : moves) {
        if (!(moved = files::Move(from, to, &mover->error))) break;
        engine::KillPoint::Hit("download-moved");
      }
      // The emptied temporary folder goes too, once everything is in place.
      std::string error;
      if (moved && !files::Remove(folder, &error)) engine::EngineLog::Warning(error);
    } catch (const std::exception& e) {
      mover->error = e.what();
    }
    mover->done.store(true, std::memory_order_release);
  });
}

void DownloadVersions::UpdateMove() {
  if (!mover_) StartMoving();
  if (!mover_->done.load(std::memory_order_acquire)) {
    updated.Invoke(this);
    return;
  }
  const std::string error = std::move(mover_->error);
  mover_.reset();
  if (!error.empty()) {
    Finish(error);
    updated.Invoke(this);
    return;
  }
  updated.Invoke(this);
  updateState = UpdateState::Finish;
}

void DownloadVersions::UpdateFinish() {
  // The mover has removed the temporary folder already: even an empty one takes a while to go.
  Finish();
}

}  // namespace resources
