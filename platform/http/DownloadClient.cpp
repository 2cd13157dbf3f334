/*
 * Fetches one address at a time into a file with a blocking libcurl transfer, hashing the bytes on
 * the way. Download resets the state of the last run, opens the file and starts the transfer;
 * libcurl then calls back into Write with each piece of the body and into Progress to check for
 * cancelling and stalls. Afterwards Download closes the file, turns the outcome into an error
 * text, and either removes the file or publishes the MD5.
 */
#include "platform/http/DownloadClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/http/Settings.h"
#include "platform/http/internal/Curl.h"
#include "platform/packages/Crypto.h"

namespace http {

struct DownloadClient::Impl {
  CURL* easy = nullptr;
  std::FILE* file = nullptr;
  packages::Md5Hasher md5;
  std::string writeError;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  DownloadClient* owner = nullptr;
  Watch watch;
  // The stall check: the byte count last seen and when it last grew.
  std::int64_t lastReceived = 0;
  std::chrono::steady_clock::time_point lastGrowth{};
  std::chrono::steady_clock::duration stallLimit{};
  // Tells a stall from a cancel, as libcurl reports both as CURLE_ABORTED_BY_CALLBACK.
  bool stalled = false;

  ~Impl() {
    if (file) std::fclose(file);
    if (easy) curl_easy_cleanup(easy);
  }

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* impl = static_cast<Impl*>(user);
    std::size_t n = size * count;
    // Bytes are hashed and counted only after the file took them all, so the MD5 describes what
    // was written.
    if (std::fwrite(data, 1, n, impl->file) != n) {
      impl->writeError = std::strerror(errno);
      return 0;  // makes libcurl stop with a write error
    }
    impl->md5.Update(data, n);
    impl->owner->received_ += static_cast<std::int64_t>(n);
    // Only added to, never reset here, so one counter can sum several downloads; received_ starts
    // again at 0 for each.
    if (impl->watch.received) *impl->watch.received += static_cast<std::int64_t>(n);
    return n;
  }

  static int Progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* impl = static_cast<Impl*>(user);
    auto* owner = impl->owner;
    // libcurl passes 0 while the size is unknown, which leaves total_ at -1.
    if (total > 0) owner->total_ = static_cast<std::int64_t>(total);
    if (owner->cancel_ || (impl->watch.cancel && *impl->watch.cancel)) return 1;
    // The low-speed limit averages over its window; a transfer that receives nothing at all
    // gives up sooner.
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t received = owner->received_;
    if (received != impl->lastReceived) {
      impl->lastReceived = received;
      // With a limit of 30 s and the last growth seen at 12 s, the first call after 42 s aborts.
      // libcurl also calls Progress while no data flows, so a silent server is noticed.
      impl->lastGrowth = now;
    } else if (now - impl->lastGrowth > impl->stallLimit) {
      impl->stalled = true;
      return 1;
    }
    return 0;
  }
};

DownloadClient::DownloadClient() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
}

DownloadClient::~DownloadClient() = default;

bool DownloadClient::Download(const std::string& url, const std::string& path, Watch watch) {
  internal::EnsureCurl();
  impl_->watch = watch;
  impl_->lastReceived = 0;
  // The stall clock starts before the connection is made, so time spent connecting counts too.
  impl_->lastGrowth = std::chrono::steady_clock::now();
  const double stall = Settings::stallTimeout();
  impl_->stallLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(stall));
  impl_->stalled = false;
  // The counters start over, but cancel_ is left alone: a cancelled client stays cancelled.
  received_ = 0;
  total_ = -1;
  status_ = 0;
  error_.clear();
  md5_.clear();
  impl_->writeError.clear();
  impl_->errorBuffer[0] = '\0';
  impl_->md5 = packages::Md5Hasher();

  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  impl_->file = std::fopen(path.c_str(), "wb");
  if (!impl_->file) {
    error_ = "GET " + url + " -> " + path + ": " + std::strerror(errno);
    return false;
  }

  // The reset also drops every option, so all of them are set again below.
  if (!impl_->easy)
    impl_->easy = curl_easy_init();
  else
    curl_easy_reset(impl_->easy);  // keeps the open connection for the next file
  CURL* easy = impl_->easy;
  // Held until Download returns, so the TLS settings stay alive during the transfer.
  auto tls = internal::CurrentTls();
  internal::Configure(easy, tls);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->errorBuffer);
  // An error status ends the transfer, so a server's error page is not saved as the file.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, impl_.get());
  // libcurl calls the progress function only with this at 0; cancelling and the stall check depend
  // on it.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, impl_.get());
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, Settings::lowSpeedBytesPerSecond());
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, Settings::lowSpeedSeconds());

  const bool cancelled = cancel_ || (watch.cancel && *watch.cancel);
  // A cancel that came before the start skips the network but still passes through the closing and
  // removal below.
  CURLcode code = cancelled ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  bool closed = std::fclose(impl_->file) == 0;
  impl_->file = nullptr;

  // Must come before the plain abort case, which would report a stall as cancelled.
  if (code == CURLE_ABORTED_BY_CALLBACK && impl_->stalled) {
    error_ =
        "GET " + url + ": nothing received for " + std::to_string(static_cast<long>(stall)) + " s";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    error_ = "GET " + url + ": cancelled";
  } else if (code == CURLE_HTTP_RETURNED_ERROR) {
    error_ = internal::StatusError("GET", url, status_);
  } else if (code == CURLE_WRITE_ERROR && !impl_->writeError.empty()) {
    error_ = "GET " + url + " -> " + path + ": " + impl_->writeError;
  } else if (code != CURLE_OK) {
    error_ = internal::TransferError("GET", url, code, impl_->errorBuffer);
  } else if (!closed) {
    error_ = "GET " + url + " -> " + path + ": write error on close";
  }
  if (!error_.empty()) {
    std::filesystem::remove(target, ec);  // a partial file must never be taken for a whole one
    return false;
  }
  md5_ = impl_->md5.HexDigest();
  return true;
}

}  // namespace http
