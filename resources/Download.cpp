#include "resources/Download.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/KillPoint.h"
#include "platform/http/DownloadClient.h"
#include "platform/packages/Crypto.h"
#include "resources/Files.h"

namespace resources {

struct Download::Job {
  explicit Job(DownloadInfo information) : info(std::move(information)) {}
  const DownloadInfo info;
  std::atomic<bool> cancel{false};
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::atomic<std::int64_t> received{0};
  // Written by the worker before `finished`, read by the main thread after it.
  bool ok = false;
  bool cancelled = false;
  std::int64_t bytes = 0;  // of the file at savePath, once ok
  std::string error;
};

namespace {

struct TryResult {
  bool cancelled = false;
  std::int64_t bytes = 0;  // of the file in place, once whole
  std::string error;       // empty: the file is whole and in place
};

// A whole file whose MD5 is the one asked for.
bool WholeAt(const std::string& path, const std::string& md5, std::int64_t* bytes) {
  namespace fs = std::filesystem;
  std::string actual, error;
  std::error_code ec;
  if (md5.empty() || !fs::is_regular_file(path, ec) || !packages::Md5OfFile(path, actual, error) ||
      actual != md5)
    return false;
  *bytes = static_cast<std::int64_t>(fs::file_size(path, ec));
  return true;
}

// One try: fetches into the part file, checks it, renames it and moves it where it goes;
// everything but the main thread's bookkeeping happens here, hashing included.
TryResult FetchOnce(const DownloadInfo& info, http::DownloadClient& client,
                    const std::atomic<bool>& cancel, std::atomic<std::int64_t>& received) {
  namespace fs = std::filesystem;
  engine::KillPoint::Hit("download-begin");
  TryResult result;
  try {
    // A whole, verified file left by an earlier run counts as downloaded.
    if (!info.moveTo.empty() && WholeAt(info.moveTo, info.hash, &result.bytes)) return result;
    std::error_code ec;
    if (!WholeAt(info.savePath, info.hash, &result.bytes)) {
      const std::string part = info.savePath + ".part";
      if (!client.Download(info.url, part, {&cancel, &received})) {
        result.error = client.error();
        result.cancelled = cancel.load();
      } else if (info.size > 0 && static_cast<std::int64_t>(fs::file_size(part, ec)) != info.size) {
        result.error = info.url + ": received " + std::to_string(client.receivedBytes()) +
                       " bytes, expected " + std::to_string(info.size);
      } else if (!info.hash.empty() && client.md5() != info.hash) {
        result.error = info.url + ": MD5 " + client.md5() + " differs from " + info.hash;
      } else {
        engine::KillPoint::Hit("download-verified");
        fs::rename(part, info.savePath, ec);
        if (ec) result.error = "cannot move " + part + " to " + info.savePath + ": " + ec.message();
        result.bytes = client.receivedBytes();
      }
      if (!result.error.empty()) {
        fs::remove(part, ec);
        return result;
      }
    }
    if (!info.moveTo.empty()) {
      if (!files::Move(info.savePath, info.moveTo, &result.error)) return result;
      engine::KillPoint::Hit("download-moved");
    }
  } catch (const std::exception& e) {
    result.error = info.url + ": " + (e.what()[0] ? e.what() : "download failed");
  }
  return result;
}

}  // namespace

// The workers and their queue (guarded by `mutex`), and the downloads the main thread follows.
struct DownloadPool {
  using Job = Download::Job;

  std::mutex mutex;
  std::condition_variable wake;  // a job was queued, or the workers must stop
  std::condition_variable idle;  // nothing queued and no worker busy
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::thread> workers;
  int busy = 0;
  int waiting = 0;  // workers asleep on `wake`
  bool stopping = false;
  int workerCount = Download::kDefaultWorkers;

  // Main thread only.
  std::vector<std::shared_ptr<Download>> active;  // queued, running or waiting to retry
  // `active` by savePath, for the one-download-per-file rule: an update adds a thousand at once.
  std::unordered_map<std::string, Download*> byPath;
  std::int64_t windowBytes = 0;
  double windowStart = -1;

  static DownloadPool& Get() {
    static auto* pool = new DownloadPool();  // never destroyed: workers may still run at exit
    return *pool;
  }

  void Submit(std::shared_ptr<Job> job, bool first) {
    {
      std::lock_guard lock(mutex);
      if (workers.empty()) {
        stopping = false;
        for (int i = 0; i < workerCount; ++i) workers.emplace_back([this] { Work(); });
      }
      if (first)
        queue.push_front(std::move(job));
      else
        queue.push_back(std::move(job));
      // A thousand files queued in one frame: busy workers take the next one themselves, so only
      // a sleeping one needs the (costly) wake-up.
      if (waiting == 0) return;
    }
    wake.notify_one();
  }

  // Takes a try off the queue before a worker has it; false once a worker has taken it.
  bool Withdraw(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex);
    auto it = std::find(queue.begin(), queue.end(), job);
    if (it == queue.end()) return false;
    queue.erase(it);
    if (busy == 0 && queue.empty()) idle.notify_all();
    return true;
  }

  void Work() {
    // One client per worker: its connections stay open from one file to the next.
    http::DownloadClient client;
    std::unique_lock lock(mutex);
    for (;;) {
      ++waiting;
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      --waiting;
      if (stopping) return;
      std::shared_ptr<Job> job = std::move(queue.front());
      queue.pop_front();
      ++busy;
      job->started.store(true, std::memory_order_release);
      lock.unlock();
      Run(*job, client);
      job->finished.store(true, std::memory_order_release);
      lock.lock();
      if (--busy == 0 && queue.empty()) idle.notify_all();
    }
  }

  static void Run(Job& job, http::DownloadClient& client) {
    const TryResult result = FetchOnce(job.info, client, job.cancel, job.received);
    job.bytes = result.bytes;
    job.cancelled = result.cancelled;
    job.error = result.error;
    job.ok = result.error.empty();
  }

  // Stops every worker once its current try has ended (the caller has cancelled them all).
  void Stop() {
    std::vector<std::thread> stopped;
    {
      std::lock_guard lock(mutex);
      stopping = true;
      queue.clear();
      stopped = std::move(workers);
      workers.clear();
    }
    wake.notify_all();
    for (auto& worker : stopped) worker.join();
    idle.notify_all();
  }
};

Download::Download(DownloadInfo information) : info(std::move(information)) {}

Download::~Download() {
  if (job_) job_->cancel = true;
}

std::int64_t Download::downloadedBytes() const {
  if (status_ == DownloadStatus::Success) return finalBytes_;
  return job_ ? job_->received.load(std::memory_order_relaxed) : 0;
}

std::shared_ptr<Download> Download::DownloadAsync(DownloadInfo info,
                                                  std::function<void(Download*)> completed) {
  auto& pool = DownloadPool::Get();
  std::shared_ptr<Download> download;
  if (auto it = pool.byPath.find(info.savePath); it != pool.byPath.end()) {
    download = it->second->shared_from_this();
  } else {
    download = std::make_shared<Download>(std::move(info));
    pool.active.push_back(download);
    pool.byPath.emplace(download->info.savePath, download.get());
    download->StartTry();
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
  cancelled_ = true;
  if (!job_) return;  // waiting to retry: ends at the next UpdateAll
  job_->cancel = true;
  auto& pool = DownloadPool::Get();
  if (!pool.Withdraw(job_)) return;  // on a worker: ends once the worker lets go
  job_.reset();
  pool.byPath.erase(info.savePath);
  std::erase(pool.active, shared_from_this());
  End(DownloadStatus::Failed, "cancelled: " + info.url);
  if (completed) {
    auto callback = std::move(completed);
    completed = nullptr;
    callback(this);
  }
}

void Download::StartTry() {
  waitingRetry_ = false;
  counted_ = 0;
  job_ = std::make_shared<Job>(info);
  // A retry goes first: the files queued behind it should not delay it further.
  DownloadPool::Get().Submit(job_, retries_ > 0);
}

void Download::End(DownloadStatus status, std::string error) {
  status_ = status;
  error_ = std::move(error);
}

void Download::CountBytes() {
  const std::int64_t received = job_->received.load(std::memory_order_relaxed);
  if (received > counted_) DownloadPool::Get().windowBytes += received - counted_;
  counted_ = received;
  if (received > 0 && !job_->finished.load()) engine::KillPoint::Hit("download-partial");
}

bool Download::Poll(double now) {
  if (waitingRetry_) {
    if (cancelled_) {
      End(DownloadStatus::Failed, "cancelled: " + info.url);
      return true;
    }
    if (now >= retryAt_) StartTry();
    return false;
  }
  if (!job_) return false;
  if (status_ == DownloadStatus::Wait && job_->started.load(std::memory_order_acquire))
    status_ = DownloadStatus::Progressing;
  const bool finished = job_->finished.load(std::memory_order_acquire);
  CountBytes();
  if (!finished) return false;
  std::shared_ptr<Job> job = std::move(job_);
  if (job->ok) {
    finalBytes_ = job->bytes;
    End(DownloadStatus::Success, {});
    return true;
  }
  if (cancelled_ || job->cancelled) {
    End(DownloadStatus::Failed, "cancelled: " + info.url);
    return true;
  }
  if (retries_ < MaxRetryTimes) {
    ++retries_;
    status_ = DownloadStatus::Progressing;
    waitingRetry_ = true;
    retryAt_ = now + std::chrono::duration<double>(RetryDelay).count();
    error_ = job->error;
    engine::EngineLog::Warning("download retry " + std::to_string(retries_) + ": " + error_);
    return false;
  }
  End(DownloadStatus::Failed, job->error);
  return true;
}

void Download::UpdateAll() {
  auto& pool = DownloadPool::Get();
  const double now = engine::FrameLoop::ClockNow();
  std::vector<std::shared_ptr<Download>> ended;
  std::erase_if(pool.active, [&](const std::shared_ptr<Download>& d) {
    if (!d->Poll(now)) return false;
    pool.byPath.erase(d->info.savePath);
    ended.push_back(d);
    return true;
  });
  if (pool.windowStart < 0) pool.windowStart = now;
  if (now - pool.windowStart > 1.0) {
    TotalBandwidth = pool.windowBytes;
    pool.windowBytes = 0;
    pool.windowStart = now;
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
  auto& pool = DownloadPool::Get();
  for (auto& d : pool.active) {
    d->cancelled_ = true;
    if (d->job_) d->job_->cancel = true;
  }
  pool.Stop();
  for (auto& d : pool.active) {
    d->job_.reset();
    if (!d->isDone()) d->End(DownloadStatus::Failed, "cancelled: " + d->info.url);
  }
  pool.active.clear();
  pool.byPath.clear();
  pool.windowBytes = 0;
  pool.windowStart = -1;
  TotalBandwidth = 0;
}

std::size_t Download::RunningCount() {
  auto& pool = DownloadPool::Get();
  std::lock_guard lock(pool.mutex);
  return static_cast<std::size_t>(pool.busy);
}

std::size_t Download::QueuedCount() {
  auto& pool = DownloadPool::Get();
  std::size_t retrying = static_cast<std::size_t>(std::count_if(
      pool.active.begin(), pool.active.end(), [](const auto& d) { return d->waitingRetry_; }));
  std::lock_guard lock(pool.mutex);
  return pool.queue.size() + retrying;
}

void Download::SetWorkerCount(int count) {
  auto& pool = DownloadPool::Get();
  std::lock_guard lock(pool.mutex);
  pool.workerCount = std::max(count, MaxDownloads);
}

int Download::workerCount() {
  auto& pool = DownloadPool::Get();
  std::lock_guard lock(pool.mutex);
  return pool.workerCount;
}

bool Download::WaitForWorkers(std::chrono::milliseconds timeout) {
  auto& pool = DownloadPool::Get();
  std::unique_lock lock(pool.mutex);
  return pool.idle.wait_for(lock, timeout, [&] { return pool.busy == 0 && pool.queue.empty(); });
}

Download::Fetched Download::FetchNow(const DownloadInfo& info, http::DownloadClient& client,
                                     const std::atomic<bool>& cancel,
                                     std::atomic<std::int64_t>& received) {
  Fetched fetched;
  for (int retries = 0;; ++retries) {
    const TryResult result = FetchOnce(info, client, cancel, received);
    fetched.error = result.error;
    fetched.ok = result.error.empty();
    fetched.cancelled = result.cancelled || (!fetched.ok && cancel.load());
    if (fetched.ok || fetched.cancelled || retries == MaxRetryTimes) return fetched;
    engine::EngineLog::Warning("download retry " + std::to_string(retries + 1) + ": " +
                               fetched.error);
    // The delay in short steps: a cancel must not wait for it.
    const auto until = std::chrono::steady_clock::now() + RetryDelay;
    while (!cancel.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Download::CountReceived(std::int64_t bytes) {
  if (bytes > 0) DownloadPool::Get().windowBytes += bytes;
}

}  // namespace resources
