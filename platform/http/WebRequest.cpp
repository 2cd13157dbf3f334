/*
 * Runs web requests side by side on one libcurl multi handle, without threads of its own. Send
 * sets up an easy handle and gives Multi a shared reference to the request; Poll and
 * WaitForAnswers advance the transfers. When one ends, Multi detaches it and calls Finish, which
 * records the status and any error and frees the handle. Abort detaches a request the same way but
 * sets its own error.
 */
#include "platform/http/WebRequest.h"

#include <curl/curl.h>

#include <chrono>
#include <map>

#include "platform/http/Settings.h"
#include "platform/http/internal/Curl.h"

namespace http {

struct WebRequest::Transfer {
  CURL* easy = nullptr;
  // Lives beside the handle that was configured from it; the destructor frees the handle before
  // this member goes.
  std::shared_ptr<const internal::TlsConfig> tls;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
};

// The one multi handle; it owns the running requests until they finish.
struct Multi {
  CURLM* handle = nullptr;
  // Keyed by easy handle, since that is how libcurl names a finished transfer.
  std::map<CURL*, std::shared_ptr<WebRequest>> running;

  Multi() {
    internal::EnsureCurl();
    handle = curl_multi_init();
  }
  ~Multi() {
    // libcurl wants this order: detach the easy handles, free them (clearing the map drops its
    // references), then free the multi handle.
    for (auto& [easy, request] : running) curl_multi_remove_handle(handle, easy);
    running.clear();
    curl_multi_cleanup(handle);
  }

  static Multi& instance() {
    static Multi m;
    return m;
  }

  void Add(std::shared_ptr<WebRequest> request) {
    // Set again on every Add, so a changed limit counts from the next Send.
    curl_multi_setopt(handle, CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(Settings::connectionLimit()));
    // Read before the next line moves the request away.
    CURL* easy = request->transfer_->easy;
    running.emplace(easy, std::move(request));
    curl_multi_add_handle(handle, easy);
  }

  // Detaches the request's handle; the caller keeps it alive while it finishes.
  std::shared_ptr<WebRequest> Remove(CURL* easy) {
    auto it = running.find(easy);
    if (it == running.end()) return nullptr;
    // Taken out of the map before the erase, which could otherwise destroy a request that its
    // caller has let go of.
    auto request = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(handle, easy);
    return request;
  }

  void Poll() {
    int stillRunning = 0;
    curl_multi_perform(handle, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(handle, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Copied first, because the message does not survive the handle's removal from the multi
      // handle.
      CURLcode code = msg->data.result;
      if (auto request = Remove(msg->easy_handle)) request->Finish(code);
    }
  }

  void Wait(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
    while (!running.empty()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      // The time left is cut to whole milliseconds: a wait of 0.0007 s gives 0 and returns without
      // polling.
      if (left <= 0) return;
      int events = 0;
      // Wakes early when a socket has something to do; the loop then works out the remaining time
      // afresh.
      curl_multi_poll(handle, nullptr, 0, static_cast<int>(left), &events);
      Poll();
    }
  }
};

namespace {

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

void Poll() {
  Multi::instance().Poll();
}

void WaitForAnswers(double seconds) {
  Multi::instance().Wait(seconds);
}

int RunningRequests() {
  // Counts a request whose answer has arrived until Poll has finished it.
  return static_cast<int>(Multi::instance().running.size());
}

WebRequest::WebRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const Form& fields) {
  std::shared_ptr<WebRequest> request(new WebRequest("POST", std::move(url)));
  internal::EnsureCurl();
  auto escaped = [](const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  };
  // Fields a = "x y" and b = "1&2" become a=x%20y&b=1%262.
  for (const auto& [key, value] : fields) {
    if (!request->postBody_.empty()) request->postBody_ += '&';
    request->postBody_ += escaped(key) + "=" + escaped(value);
  }
  return request;
}

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  Multi& multi = Multi::instance();  // global start-up happens here
  transfer_ = std::make_unique<Transfer>();
  transfer_->easy = curl_easy_init();
  transfer_->tls = internal::CurrentTls();
  CURL* easy = transfer_->easy;
  internal::Configure(easy, transfer_->tls);
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
  // The body goes straight into the request, so text() grows between polls.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body_);
  if (timeoutSeconds_ > 0)
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds_ * 1000));
  if (method_ == "POST") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
    // libcurl keeps this pointer without copying, so postBody_ must not change until the request
    // is done.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody_.c_str());
  }
  // The multi handle holds a reference until the request is done.
  multi.Add(shared_from_this());
}

// Before Send there is no transfer to detach, yet the request still becomes done and failed. One
// that is already done keeps its result.
void WebRequest::Abort() {
  sent_ = true;  // an aborted request is never sent afterwards
  if (done_) return;
  // Takes over the reference Multi held, which may be the last, so the object outlives the writes
  // below.
  std::shared_ptr<WebRequest> keep;
  if (transfer_) keep = Multi::instance().Remove(transfer_->easy);
  done_ = true;
  error_ = method_ + " " + url_ + ": aborted";
  transfer_.reset();
}

void WebRequest::Finish(int curlCode) {
  CURLcode code = static_cast<CURLcode>(curlCode);
  // The status is read from the easy handle, so this must come before transfer_.reset().
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &responseCode_);
  if (code != CURLE_OK) {
    // An answer such as 404 can end with CURLE_OK; the next case makes it an error, and its body
    // stays readable.
    error_ = internal::TransferError(method_, url_, code, transfer_->errorBuffer);
  } else if (responseCode_ >= 400) {
    error_ = internal::StatusError(method_, url_, responseCode_);
  }
  done_ = true;
  transfer_.reset();
}

}  // namespace http
