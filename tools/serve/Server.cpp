#include "tools/serve/Server.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/packages/Formats.h"

namespace serve {
namespace {

using Clock = std::chrono::steady_clock;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FormDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    if (!pair.empty()) {
      fields.emplace_back(FormDecode(pair.substr(0, eq)),
                          eq == std::string_view::npos ? "" : FormDecode(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

std::string ContentType(const std::string& path) {
  auto ends = [&](std::string_view ext) {
    return path.size() >= ext.size() &&
           path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (ends(".json")) return "application/json";
  if (ends(".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

// The bytes of an answer: a scripted text, or a served file mapped read-only, so that a file
// goes from the page cache to the socket without a copy in the server. Files must be replaced
// by a rename (as the packer does), not rewritten in place while they are being sent.
class Server::Body {
 public:
  explicit Body(std::string text)
      : text_(std::move(text)), data_(text_.data()), size_(text_.size()) {}
  Body(void* mapping, std::size_t size)
      : mapping_(mapping), data_(static_cast<const char*>(mapping)), size_(size) {}
  ~Body() {
    if (mapping_) munmap(mapping_, size_);
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::string text_;
  void* mapping_ = nullptr;
  const char* data_;
  std::size_t size_;
};

namespace {

// The file under `root` for a request path, or empty when the path is not a plain relative name
// (no way out of the folder).
std::filesystem::path ServedPath(const std::filesystem::path& root, const std::string& path) {
  std::string relative = path.empty() || path[0] != '/' ? path : path.substr(1);
  if (!packages::CheckName(relative).empty()) return {};
  return root / relative;
}

// The whole file mapped read-only, or nothing when it is not a regular file.
std::shared_ptr<const Server::Body> MapFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::shared_ptr<const Server::Body> body;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
      body = std::make_shared<const Server::Body>(std::string());
    } else if (void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
               mapping != MAP_FAILED) {
      body = std::make_shared<const Server::Body>(mapping, size);
    }
  }
  ::close(fd);
  return body;
}

// Sends `body`, throttled to `rate` bytes per second and cut after `cut` bytes as asked.
void SetBody(httplib::Response& res, std::shared_ptr<const Server::Body> body,
             const std::string& contentType, std::int64_t rate, std::int64_t cut) {
  if (body->size() == 0) {
    res.set_content(std::string(), contentType);
    return;
  }
  if (rate <= 0 && cut < 0) {
    res.set_content_provider(
        body->size(), contentType,
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(body->data() + offset, length);
        });
    return;
  }
  auto start = std::make_shared<Clock::time_point>(Clock::now());
  std::size_t chunk = rate > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(rate / 20))
                               : std::size_t(64 * 1024);
  res.set_content_provider(
      body->size(), contentType,
      [body, start, chunk, rate, cut](std::size_t offset, std::size_t length,
                                      httplib::DataSink& sink) {
        // Returning false makes the server drop the connection mid-body.
        if (cut >= 0 && offset >= static_cast<std::size_t>(cut)) return false;
        std::size_t n = std::min(chunk, length);
        if (cut >= 0) n = std::min(n, static_cast<std::size_t>(cut) - offset);
        if (rate > 0) {
          auto due = *start +
                     std::chrono::microseconds(static_cast<std::int64_t>(offset) * 1000000 / rate);
          std::this_thread::sleep_until(due);
        }
        return sink.write(body->data() + offset, n);
      });
}

}  // namespace

struct Server::Impl {
  std::unique_ptr<httplib::Server> server;
};

Server::Server(ServerOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

Server::~Server() {
  Stop();
}

bool Server::Start(std::string& error) {
  if (impl_->server) return true;
  if (options_.https) {
    BIO* certBio = BIO_new_mem_buf(options_.certificatePem.data(),
                                   static_cast<int>(options_.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(options_.privateKeyPem.data(),
                                  static_cast<int>(options_.privateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (cert && key) impl_->server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!impl_->server || !impl_->server->is_valid()) {
      impl_->server.reset();
      error = "serve: the HTTPS certificate or key is not valid PEM";
      return false;
    }
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& srv = *impl_->server;
  srv.set_keep_alive_max_count(options_.keepAlive ? 1000 : 1);
  srv.set_keep_alive_timeout(ServerOptions::kKeepAliveSeconds);
  // Headers and body go out in separate writes; without this the body's last segment can wait
  // for the client's delayed acknowledgement on a kept connection.
  srv.set_tcp_nodelay(true);
  // Without the library's default SO_REUSEPORT, so that a port in use is an error rather than
  // a second server silently sharing it. The socket is kept to widen its accept queue.
  auto listener = std::make_shared<int>(-1);
  srv.set_socket_options([listener](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *listener = sock;
  });
  // A kept connection holds its thread while it is open: enough threads for every download
  // worker, web request and command-line client of a benchmark at once.
  const std::size_t threads = options_.keepAlive ? 64 : 8;
  srv.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Request record;
    record.method = req.method;
    record.path = req.path;
    std::size_t q = req.target.find('?');
    if (q != std::string::npos) record.query = req.target.substr(q + 1);
    record.body = req.body;
    record.remotePort = req.remote_port;
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
      record.form = ParseForm(req.body);
    Record(record);

    std::optional<Fault> fault = TakeFault(req.path);
    if (fault && fault->delayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault && fault->status) {
      res.status = fault->status;
      res.set_content("scripted status " + std::to_string(fault->status), "text/plain");
      return;
    }
    std::shared_ptr<const Body> body = Content(req.method, req.path);
    if (!body) {
      res.status = 404;
      res.set_content("not found: " + req.path, "text/plain");
      return;
    }
    if (fault && fault->corrupt && body->size() > 0) {
      std::string bytes(body->data(), body->size());
      bytes[CorruptedOffset(bytes.size())] ^= 0x5a;
      body = std::make_shared<const Body>(std::move(bytes));
    }
    SetBody(res, std::move(body), ContentType(req.path), fault ? fault->bytesPerSecond : 0,
            fault ? fault->cutAfterBytes : -1);
  };
  srv.Get(".*", handle);
  srv.Post(".*", handle);

  port_ = options_.port > 0 ? (srv.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1)
                            : srv.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    impl_->server.reset();
    port_ = 0;
    error = "serve: cannot bind 127.0.0.1" +
            (options_.port > 0 ? ":" + std::to_string(options_.port) : std::string());
    return false;
  }
  // The library listens with a backlog of 5, fixed when it was built; listening again on the
  // bound socket sets ours before the accept loop starts.
  if (*listener < 0 || ::listen(*listener, ServerOptions::kListenBacklog) != 0) {
    error = "serve: cannot listen on 127.0.0.1:" + std::to_string(port_) + " with a backlog of " +
            std::to_string(ServerOptions::kListenBacklog) + ": " + std::strerror(errno);
    if (*listener >= 0) ::close(*listener);  // the library closes it only from its accept loop
    impl_->server.reset();
    port_ = 0;
    return false;
  }
  auto listening = std::make_shared<std::atomic<bool>>(true);
  thread_ = std::thread([&srv, listening] {
    srv.listen_after_bind();
    *listening = false;
  });
  // A stop before the accept loop runs would be lost, so wait for it.
  while (!srv.is_running() && *listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void Server::Stop() {
  if (!impl_->server) return;
  impl_->server->stop();
  if (thread_.joinable()) thread_.join();
  impl_->server.reset();
}

std::string Server::baseUrl() const {
  return std::string(options_.https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string Server::Url(std::string_view path) const {
  std::string url = baseUrl();
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

void Server::SetContent(std::string path, std::string body) {
  std::lock_guard lock(mutex_);
  contents_[std::move(path)] = std::move(body);
}

void Server::ClearContent(const std::string& path) {
  std::lock_guard lock(mutex_);
  contents_.erase(path);
}

std::shared_ptr<const Server::Body> Server::Content(const std::string& method,
                                                    const std::string& path) const {
  {
    std::lock_guard lock(mutex_);
    auto it = contents_.find(path);
    if (it != contents_.end()) return std::make_shared<const Body>(it->second);
  }
  if (method == "POST") return std::make_shared<const Body>(std::string());
  const std::filesystem::path file = ServedPath(options_.root, path);
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // A file keeps its mapping while it stays the same file: mapping and unmapping for every
  // request would stop every thread of this process to flush its address translations.
  const Mapped identity{st.st_dev,         st.st_ino,          st.st_size,
                        st.st_mtim.tv_sec, st.st_mtim.tv_nsec, nullptr};
  {
    std::lock_guard lock(mutex_);
    auto it = mapped_.find(file.string());
    if (it != mapped_.end() && it->second.SameFile(identity)) return it->second.body;
  }
  auto body = MapFile(file);
  if (!body) return nullptr;
  std::lock_guard lock(mutex_);
  Mapped& kept = mapped_[file.string()];
  kept = identity;
  kept.body = body;
  return body;
}

void Server::SetFault(std::string path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[std::move(path)] = std::move(fault);
}

void Server::ClearFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  faults_.erase(path);
}

void Server::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> Server::TakeFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  Fault fault = it->second;
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  return fault;
}

void Server::Record(Request request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<Request> Server::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int Server::CountRequests(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const Request& r) { return r.path == path; }));
}

void Server::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace serve
