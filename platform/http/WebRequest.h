#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

// Advances every running web request; the frame loop calls it once per frame (a poll hook).
// Main thread only, like the requests themselves.
void Poll();
// Waits on the running requests' sockets for up to `seconds`, advancing them as they answer, and
// returns once none runs: the player's time between frames, so that a request whose answer
// comes before the next frame is done in it rather than a frame per round trip later.
void WaitForAnswers(double seconds);
// Requests sent and not yet done.
int RunningRequests();

// An HTTP(S) GET or form POST, or a GET of a file:// address, that runs while Poll is called.
// A request keeps running when its caller lets go of it (a fire-and-forget upload still goes).
class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;

  static std::shared_ptr<WebRequest> Get(std::string url);
  // Fields sent as application/x-www-form-urlencoded.
  static std::shared_ptr<WebRequest> PostForm(std::string url, const Form& fields);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Whole-transfer limit in seconds (0: none; connect and stall limits of Settings apply).
  void SetTimeout(double seconds) { timeoutSeconds_ = seconds; }
  // Starts the transfer; later calls do nothing.
  void Send();
  // Ends a running transfer at once as failed ("aborted").
  void Abort();

  bool IsDone() const { return done_; }
  // A failed connection or transfer, or an HTTP error status (400 and above).
  bool HasError() const { return !error_.empty(); }
  // Names the method and the address.
  const std::string& error() const { return error_; }
  // The HTTP status (0 before an answer and for file:// addresses).
  long responseCode() const { return responseCode_; }
  // The body so far; complete once done, also for an error status.
  std::string_view text() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  std::int64_t downloadedBytes() const { return static_cast<std::int64_t>(body_.size()); }
  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

 private:
  struct Transfer;
  friend struct Multi;
  WebRequest(std::string method, std::string url);
  void Finish(int curlCode);

  std::string method_;
  std::string url_;
  std::string postBody_;
  double timeoutSeconds_ = 0;
  bool sent_ = false;
  bool done_ = false;
  long responseCode_ = 0;
  std::string body_;
  std::string error_;
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace http
