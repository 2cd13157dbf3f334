#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace serve {

// A scripted fault for one path. Faults combine: the delay comes first, a status replaces the
// answer, then the body is corrupted, throttled and cut as asked.
struct Fault {
  int status = 0;                   // answer this status and a short text (0: the normal one)
  int delayMs = 0;                  // wait this long before answering
  std::int64_t cutAfterBytes = -1;  // close the connection after this many body bytes
  bool corrupt = false;             // change bytes of the body, keeping its length
  std::int64_t bytesPerSecond = 0;  // send no faster (0: no limit)
  int times = -1;                   // the next N requests of the path (N > 0), else all
};

struct Request {
  std::string method;
  std::string path;   // decoded, with the leading "/"
  std::string query;  // as sent, without "?"
  std::string body;
  std::vector<std::pair<std::string, std::string>> form;  // decoded urlencoded fields
  int remotePort = 0;  // the client's port: requests with the same one came on one connection
};

struct ServerOptions {
  std::filesystem::path root{};  // served folder; GET of a missing file answers 404
  bool https = false;
  std::string certificatePem{};  // for https
  std::string privateKeyPem{};
  int port = 0;  // 0: any free port
  // Keep connections open between requests. Stop then waits for connections that clients keep
  // open to time out (up to kKeepAliveSeconds), so tests leave it off unless their clients
  // close first, and every answer closes its connection.
  bool keepAlive = false;
  static constexpr int kKeepAliveSeconds = 5;
  // Connections the kernel holds for the accept loop. A download pool opens all its
  // connections at once; one the queue drops comes back only after the client's SYN retry,
  // a second later.
  static constexpr int kListenBacklog = 256;
};

// A loopback HTTP or HTTPS server over a folder with scripted faults per path, recording every
// GET and POST before it answers. POST answers 200 with an empty body unless content is set.
// Files are sent from a read-only mapping, never copied in the server, and kept mapped while
// they stay the same file (a rename or a rewrite brings the new bytes), so that it is not what a
// download figure measures.
class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own. False with the error when it cannot.
  bool Start(std::string& error);
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://...", without a trailing slash.
  std::string baseUrl() const;
  // baseUrl() + path (a "/" is put in front of `path` when it has none).
  std::string Url(std::string_view path) const;

  // Serves `body` at `path` in place of a file (for GET and POST).
  void SetContent(std::string path, std::string body);
  void ClearContent(const std::string& path);

  void SetFault(std::string path, Fault fault);
  void ClearFault(const std::string& path);
  void ClearFaults();

  std::vector<Request> requests() const;
  int CountRequests(std::string_view path) const;
  void ClearRequests();

  // The offset of the byte that a corrupting fault changes in a body of `size` bytes.
  static std::size_t CorruptedOffset(std::size_t size) { return size / 2; }

  class Body;

 private:
  struct Impl;
  std::optional<Fault> TakeFault(const std::string& path);
  std::shared_ptr<const Body> Content(const std::string& method, const std::string& path) const;
  void Record(Request request);

  ServerOptions options_;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, std::string> contents_;
  std::vector<Request> requests_;
  // Served files by path, with what tells a replaced file from the one mapped.
  struct Mapped {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::shared_ptr<const Body> body;
    bool SameFile(const Mapped& o) const {
      return device == o.device && inode == o.inode && size == o.size &&
             modifiedSeconds == o.modifiedSeconds && modifiedNanoseconds == o.modifiedNanoseconds;
    }
  };
  mutable std::map<std::string, Mapped> mapped_;
};

}  // namespace serve
