/*
 * Serves files below a root folder over loopback, with an accepting thread that starts one thread
 * per connection. Start must succeed before Url gives a usable address, since the port is known
 * only then. The accepting thread, the connection threads and Stop share the list of open sockets
 * under one mutex, and Stop uses it to wake threads blocked on a socket before joining them.
 */
#pragma once

// The reference server of the download benchmarks: the least an HTTP/1.1 file server can do.
// Keep-alive, GET only, one thread per connection, bodies sent with sendfile(2). Only for
// loopback benchmarks: no TLS, no faults, no record.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

class SendfileServer {
 public:
  explicit SendfileServer(std::filesystem::path root) : root_(std::move(root)) {}
  ~SendfileServer() { Stop(); }

  bool Start() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one; getsockname below reads back which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 128) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      return false;
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
    return true;
  }

  void Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    if (listen_ < 0) return;
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    // Once the acceptor has ended, neither open_ nor connections_ can grow, so the loops below
    // miss no connection.
    acceptor_.join();
    ::close(listen_);
    listen_ = -1;
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock, because each ending thread needs mutex_ in Close.
    for (auto& t : connections_) t.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + (path.starts_with('/') ? "" : "/") + path;
  }

 private:
  void Accept() {
    while (!stopping_) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
      std::size_t end;
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return Close(fd);
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      std::string head = buffer.substr(0, end);
      // Bytes past the blank line stay in the buffer as the start of the next request.
      buffer.erase(0, end + 4);
      // For "GET /a?x HTTP/1.1", a is 3 and b is 8, giving "/a?x", which the query cut below turns
      // into "/a".
      std::size_t a = head.find(' '), b = head.find(' ', a + 1);
      std::string path = a == std::string::npos ? "" : head.substr(a + 1, b - a - 1);
      path = path.substr(0, path.find('?'));
      int file = path.find("..") == std::string::npos
                     ? ::open((root_ / path.substr(1)).c_str(), O_RDONLY | O_CLOEXEC)
                     : -1;
      struct stat st {};
      if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (file >= 0) ::close(file);
        const std::string missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        if (::send(fd, missing.data(), missing.size(), MSG_NOSIGNAL) < 0) return Close(fd);
        continue;
      }
      const std::string header =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(st.st_size) + "\r\n\r\n";
      bool ok = ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(header.size());
      off_t offset = 0;
      // sendfile may send only part and advances offset itself, so the loop resumes there. An
      // empty file skips it; a zero return, as when the file shrank, ends the connection because
      // the promised length can't be met.
      while (ok && offset < st.st_size)
        ok = ::sendfile(fd, file, &offset, static_cast<std::size_t>(st.st_size - offset)) > 0;
      ::close(file);
      if (!ok) return Close(fd);
    }
  }

  void Close(int fd) {
    std::lock_guard lock(mutex_);
    // Forgotten before it is closed, under one lock, so Stop can't shut down a reused descriptor
    // number.
    std::erase(open_, fd);
    ::close(fd);
  }

  std::filesystem::path root_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> connections_;
};

}  // namespace benchsupport
