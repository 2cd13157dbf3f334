#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace http {

// What a caller that shares a client between jobs watches one download by: its own cancel flag
// and byte count, besides the client's.
struct DownloadWatch {
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<std::int64_t>* received = nullptr;
};

// A blocking download to a file, for a worker thread. The byte counts and the cancel flag are
// atomics that other threads read and set while Download runs; the rest is read after it
// returns. A client may download several files one after another (the connection is kept).
// A transfer fails when it runs below the low-speed limit of the settings, or receives nothing
// for their stall time.
class DownloadClient {
 public:
  using Watch = DownloadWatch;

  DownloadClient();
  ~DownloadClient();
  DownloadClient(const DownloadClient&) = delete;
  DownloadClient& operator=(const DownloadClient&) = delete;

  // Fetches `url` into `path` (parent folders are made). True only when the whole body arrived
  // with a success status and was written; otherwise no file is left at `path` and error()
  // names the address (and the path for a write fault).
  bool Download(const std::string& url, const std::string& path, Watch watch = {});

  // From any thread: the running download stops soon and fails with "cancelled"; a cancelled
  // client stays cancelled.
  void Cancel() { cancel_ = true; }
  bool cancelled() const { return cancel_; }

  std::int64_t receivedBytes() const { return received_; }
  // -1 until the size is known.
  std::int64_t totalBytes() const { return total_; }

  long statusCode() const { return status_; }
  const std::string& error() const { return error_; }
  // MD5 of the bytes written, after a successful download.
  const std::string& md5() const { return md5_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> cancel_{false};
  std::atomic<std::int64_t> received_{0};
  std::atomic<std::int64_t> total_{-1};
  long status_ = 0;
  std::string error_;
  std::string md5_;
};

}  // namespace http
