#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace resources {

struct DownloadInfo {
  std::string url;
  std::string savePath;
  std::string hash;       // MD5 the file must have; empty: not checked
  std::int64_t size = 0;  // expected bytes; 0: not checked
};

enum class DownloadStatus { Wait = 0, Progressing = 1, Success = 2, Failed = 3 };

// One file fetched on a worker thread: at most MaxDownloads run at once, a failure is retried
// MaxRetryTimes times, each on a new thread after RetryDelay. The bytes go to a part file beside
// `savePath`; only a body of the right length and MD5 is renamed to `savePath`, so a file at
// `savePath` is always whole. Status and callbacks change on the main thread, in UpdateAll.
class Download : public std::enable_shared_from_this<Download> {
 public:
  static constexpr int MaxDownloads = 2;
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
  // Stops the download; it ends Failed with "cancelled".
  void Cancel();

  // The ticker's step: finishes tries, schedules retries, starts queued downloads and closes the
  // bandwidth window.
  static void UpdateAll();
  // Cancels everything and waits for the workers (restart, tests).
  static void ClearAll();
  static std::size_t RunningCount();
  static std::size_t QueuedCount();

 private:
  struct Shared;  // what the worker thread and the main thread both touch
  void StartTry();
  bool Poll(std::chrono::steady_clock::time_point now);  // true once the download has ended
  void End(DownloadStatus status, std::string error);
  static void Run(std::shared_ptr<Shared> shared, DownloadInfo info);

  DownloadStatus status_ = DownloadStatus::Wait;
  std::string error_;
  int retries_ = 0;
  std::chrono::steady_clock::time_point retryAt_{};
  bool waitingRetry_ = false;
  bool cancelled_ = false;
  std::int64_t counted_ = 0;  // bytes of this try already added to the bandwidth window
  std::int64_t finalBytes_ = 0;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace resources
