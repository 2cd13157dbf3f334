#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace http {
class DownloadClient;
}

namespace resources {

struct DownloadInfo {
  std::string url;
  std::string savePath;
  std::string hash;       // MD5 the file must have; empty: not checked
  std::int64_t size = 0;  // expected bytes; 0: not checked
  // Where the whole, verified file goes from savePath, moved by the worker (another folder,
  // another disk); empty: it stays at savePath. A file already there with the right MD5 counts
  // as downloaded.
  std::string moveTo{};
};

enum class DownloadStatus { Wait = 0, Progressing = 1, Success = 2, Failed = 3 };

// One file fetched by the download pool: persistent worker threads take the queued downloads in
// order, each keeping its connections open for the next file, so files follow each other at
// network speed whatever the frame rate. A worker fetches into a part file beside `savePath`,
// checks length and MD5 and renames only a whole, verified body to `savePath`, so a file at
// `savePath` is always whole. Status and callbacks change on the main thread, in UpdateAll,
// which reads what the workers finished; a failed try is retried MaxRetryTimes times, each
// RetryDelay later on the frame clock.
class Download : public std::enable_shared_from_this<Download> {
 public:
  // The fewest workers the pool runs, and how many it runs unless set otherwise.
  static constexpr int MaxDownloads = 2;
  static constexpr int kDefaultWorkers = 8;
  static constexpr int MaxRetryTimes = 3;
  static constexpr std::chrono::milliseconds RetryDelay{100};

  // Bytes all downloads received during the last sampling window (about one second).
  static inline std::int64_t TotalBandwidth = 0;

  explicit Download(DownloadInfo info);
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  const DownloadInfo info;
  std::function<void(Download*)> completed;

  DownloadStatus status() const { return status_; }
  const std::string& error() const { return error_; }
  bool isDone() const {
    return status_ == DownloadStatus::Success || status_ == DownloadStatus::Failed;
  }
  bool IsDone() const { return isDone(); }
  // Bytes of the current try so far (counted by the worker); the whole size once done.
  std::int64_t downloadedBytes() const;
  int retries() const { return retries_; }

  // Queues a download; one already queued or running for the same savePath is returned instead.
  static std::shared_ptr<Download> DownloadAsync(DownloadInfo info,
                                                 std::function<void(Download*)> completed = {});
  // Stops the download; it ends Failed with "cancelled" once its worker has let go of it.
  void Cancel();

  // The ticker's step: takes the workers' finished tries, schedules retries and closes the
  // bandwidth window.
  static void UpdateAll();
  // Cancels everything and stops the workers, which close their connections (restart, tests).
  // The pool starts again with the next download.
  static void ClearAll();
  // Downloads on a worker now, and downloads waiting for one (retries waiting for their delay
  // included).
  static std::size_t RunningCount();
  static std::size_t QueuedCount();

  // Workers of the pool, at least MaxDownloads; a change applies when the pool next starts.
  static void SetWorkerCount(int count);
  static int workerCount();
  // Blocks until no try is queued or running on a worker, at most `timeout`; true when idle.
  // For tests and tools that step frames by hand.
  static bool WaitForWorkers(std::chrono::milliseconds timeout);

  // One file fetched on the calling thread as a worker fetches it, for work beside the frames
  // that chains files (the version check): tried again MaxRetryTimes times RetryDelay apart (real
  // time) until `cancel` is set. `received` counts the bytes of every try.
  struct Fetched {
    bool ok = false;
    bool cancelled = false;
    std::string error;  // the last try's, as a download reports it
  };
  static Fetched FetchNow(const DownloadInfo& info, http::DownloadClient& client,
                          const std::atomic<bool>& cancel, std::atomic<std::int64_t>& received);
  // Adds bytes received beside the pool to the bandwidth window (main thread).
  static void CountReceived(std::int64_t bytes);

 private:
  struct Job;  // one try, shared by the main thread and the worker that runs it
  friend struct DownloadPool;
  void StartTry();
  bool Poll(double now);  // true once the download has ended
  void End(DownloadStatus status, std::string error);
  void CountBytes();

  DownloadStatus status_ = DownloadStatus::Wait;
  std::string error_;
  int retries_ = 0;
  double retryAt_ = 0;  // frame clock
  bool waitingRetry_ = false;
  bool cancelled_ = false;
  std::int64_t counted_ = 0;  // bytes of this try already added to the bandwidth window
  std::int64_t finalBytes_ = 0;
  std::shared_ptr<Job> job_;
};

}  // namespace resources
