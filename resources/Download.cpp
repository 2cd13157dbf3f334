#include "resources/Download.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "platform/engine/Time.h"
#include "platform/http/DownloadClient.h"
#include "platform/packages/Crypto.h"

namespace resources {

struct Download::Shared {
  std::unique_ptr<http::DownloadClient> client;
  std::atomic<bool> finished{false};
  // Written by the worker before `finished`, read by the main thread after it.
  bool ok = false;
  std::string error;
};

namespace {

struct Queue {
  std::deque<std::shared_ptr<Download>> waiting;
  std::vector<std::shared_ptr<Download>> running;
  std::atomic<std::int64_t> windowBytes{0};
  double windowStart = -1;
};

Queue& queue() {
  static auto* q = new Queue();  // never destroyed: workers may still end during exit
  return *q;
}

}  // namespace

Download::Download(DownloadInfo information) : info(std::move(information)) {}

Download::~Download() {
  if (shared_ && shared_->client) shared_->client->Cancel();
  if (thread_.joinable()) thread_.join();
}

std::int64_t Download::downloadedBytes() const {
  if (status_ == DownloadStatus::Success) return finalBytes_;
  return shared_ && shared_->client ? shared_->client->receivedBytes() : 0;
}

std::shared_ptr<Download> Download::DownloadAsync(DownloadInfo info,
                                                  std::function<void(Download*)> completed) {
  auto& q = queue();
  auto same = [&](const std::shared_ptr<Download>& d) { return d->info.savePath == info.savePath; };
  auto it = std::find_if(q.running.begin(), q.running.end(), same);
  std::shared_ptr<Download> download;
  if (it != q.running.end()) {
    download = *it;
  } else if (auto w = std::find_if(q.waiting.begin(), q.waiting.end(), same);
             w != q.waiting.end()) {
    download = *w;
  } else {
    download = std::make_shared<Download>(std::move(info));
    q.waiting.push_back(download);
  }
  if (completed) {
    auto previous = std::move(download->completed);
    download->completed = [previous, completed](Download* d) {
      if (previous) previous(d);
      completed(d);
    };
  }
  return download;
}

void Download::Cancel() {
  if (isDone()) return;
  auto& q = queue();
  auto self = shared_from_this();
  if (auto w = std::find(q.waiting.begin(), q.waiting.end(), self); w != q.waiting.end()) {
    q.waiting.erase(w);
    End(DownloadStatus::Failed, "cancelled: " + info.url);
    if (completed) completed(this);
    return;
  }
  waitingRetry_ = false;
  if (shared_ && shared_->client) shared_->client->Cancel();
  cancelled_ = true;
}

void Download::StartTry() {
  waitingRetry_ = false;
  counted_ = 0;
  status_ = DownloadStatus::Progressing;
  shared_ = std::make_shared<Shared>();
  // A new client per try: its byte count starts at zero before the worker runs.
  shared_->client = std::make_unique<http::DownloadClient>();
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread(&Download::Run, shared_, info);
}

void Download::Run(std::shared_ptr<Shared> shared, DownloadInfo info) {
  namespace fs = std::filesystem;
  engine::KillPoint::Hit("download-begin");
  std::string md5, error;
  // A whole, verified file left by an earlier run counts as downloaded.
  if (!info.hash.empty() && fs::is_regular_file(info.savePath) &&
      packages::Md5OfFile(info.savePath, md5, error) && md5 == info.hash) {
    shared->ok = true;
    shared->finished.store(true, std::memory_order_release);
    return;
  }
  const std::string part = info.savePath + ".part";
  http::DownloadClient& client = *shared->client;
  std::error_code ec;
  if (!client.Download(info.url, part)) {
    shared->error = client.error();
  } else if (info.size > 0 && static_cast<std::int64_t>(fs::file_size(part, ec)) != info.size) {
    shared->error = info.url + ": received " + std::to_string(client.receivedBytes()) +
                    " bytes, expected " + std::to_string(info.size);
  } else if (!info.hash.empty() && client.md5() != info.hash) {
    shared->error = info.url + ": MD5 " + client.md5() + " differs from " + info.hash;
  } else {
    engine::KillPoint::Hit("download-verified");
    fs::rename(part, info.savePath, ec);
    if (ec) shared->error = "cannot move " + part + " to " + info.savePath + ": " + ec.message();
  }
  if (!shared->error.empty()) fs::remove(part, ec);
  shared->ok = shared->error.empty();
  shared->finished.store(true, std::memory_order_release);
}

void Download::End(DownloadStatus status, std::string error) {
  status_ = status;
  error_ = std::move(error);
}

bool Download::Poll(std::chrono::steady_clock::time_point now) {
  auto& q = queue();
  if (waitingRetry_) {
    if (cancelled_) {
      End(DownloadStatus::Failed, "cancelled: " + info.url);
      return true;
    }
    if (now >= retryAt_) StartTry();
    return false;
  }
  if (!shared_) return false;
  std::int64_t received = shared_->client->receivedBytes();
  if (received > counted_) q.windowBytes += received - counted_;
  counted_ = received;
  if (received > 0 && !shared_->finished.load()) engine::KillPoint::Hit("download-partial");
  if (!shared_->finished.load(std::memory_order_acquire)) return false;
  thread_.join();
  auto shared = std::move(shared_);
  if (shared->ok) {
    std::error_code ec;
    auto size = std::filesystem::file_size(info.savePath, ec);
    finalBytes_ = ec ? received : static_cast<std::int64_t>(size);
    End(DownloadStatus::Success, {});
    return true;
  }
  if (cancelled_ || shared->client->cancelled()) {
    End(DownloadStatus::Failed, "cancelled: " + info.url);
    return true;
  }
  if (retries_ < MaxRetryTimes) {
    ++retries_;
    waitingRetry_ = true;
    retryAt_ = now + RetryDelay;
    error_ = shared->error;
    engine::EngineLog::Warning("download retry " + std::to_string(retries_) + ": " + error_);
    return false;
  }
  End(DownloadStatus::Failed, shared->error);
  return true;
}

void Download::UpdateAll() {
  auto& q = queue();
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Download>> ended;
  std::erase_if(q.running, [&](const std::shared_ptr<Download>& d) {
    if (!d->Poll(now)) return false;
    ended.push_back(d);
    return true;
  });
  while (!q.waiting.empty() && q.running.size() < static_cast<std::size_t>(MaxDownloads)) {
    auto d = std::move(q.waiting.front());
    q.waiting.pop_front();
    q.running.push_back(d);
    d->StartTry();
  }
  const double clock = engine::Time::realtimeSinceStartup();
  if (q.windowStart < 0) q.windowStart = clock;
  if (clock - q.windowStart > 1.0) {
    TotalBandwidth = q.windowBytes.exchange(0);
    q.windowStart = clock;
  }
  for (auto& d : ended) {
    if (!d->completed) continue;
    auto callback = std::move(d->completed);
    d->completed = nullptr;
    try {
      callback(d.get());
    } catch (const std::exception& e) {
      engine::EngineLog::Exception(e);
    }
  }
}

void Download::ClearAll() {
  auto& q = queue();
  for (auto& d : q.running) {
    d->cancelled_ = true;
    if (d->shared_ && d->shared_->client) d->shared_->client->Cancel();
  }
  for (auto& d : q.running) {
    if (d->thread_.joinable()) d->thread_.join();
    d->shared_.reset();
    if (!d->isDone()) d->End(DownloadStatus::Failed, "cancelled: " + d->info.url);
  }
  for (auto& d : q.waiting) d->End(DownloadStatus::Failed, "cancelled: " + d->info.url);
  q.running.clear();
  q.waiting.clear();
  q.windowBytes = 0;
  q.windowStart = -1;
  TotalBandwidth = 0;
}

std::size_t Download::RunningCount() {
  return queue().running.size();
}
std::size_t Download::QueuedCount() {
  return queue().waiting.size();
}

}  // namespace resources
