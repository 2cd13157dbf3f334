/*
 * Exercises the test file server from the client's side. Each test gets a server in this process
 * over a temporary www folder holding one 64 KiB file; Fetch downloads through the real client and
 * returns status, count and bytes together, and the server's request record shows the other end.
 * Faults and scripted content are set per path and change later answers. Where the client would
 * hide what matters, the tests use raw sockets and the kernel's TCP counters, and the last one
 * runs the executable as a child process with its own certificate.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

#include "packages/FileFixture.h"
#include "platform/http/DownloadClient.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "support/ScopedChild.h"
#include "support/TempDir.h"
#include "tools/serve/Certificates.h"
#include "tools/serve/Server.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;
using filefixture::ReadAll;
using filefixture::WriteAll;
using Clock = std::chrono::steady_clock;

// The bytes start 3, 10, 17. As 7 is odd, all 256 values occur before the sequence repeats, so a
// body shifted by fewer than 256 bytes does not compare equal. A byte depends on its index alone:
// a longer pattern begins with the shorter one.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

// The accept queue's length that the kernel allows the listening socket on 127.0.0.1:`port` of
// this process (-1: no such socket). A listening socket's TCP_INFO carries it in tcpi_sacked.
int ListenBacklog(int port) {
  // The server runs in this process, so its listening socket is among these descriptors. Files,
  // pipes and the directory being read fail the first getsockopt and are passed over.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    int fd = 0;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 ||
        address.sin_family != AF_INET || ntohs(address.sin_port) != port)
      continue;
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0) return -1;
    return static_cast<int>(info.tcpi_sacked);
  }
  return -1;
}

// A raw connection to 127.0.0.1:`port`, connecting without waiting.
int ConnectWithoutWaiting(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EINPROGRESS is the usual answer of a non-blocking connect. Whether it succeeded is known
  // later, once the socket is writable and SO_ERROR has been read.
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// Everything the peer sends until it closes (the socket made blocking first).
std::string ReadToEnd(int fd) {
  // Without O_NONBLOCK the read waits for data. The loop ends when the peer closes or on an error,
  // so a connection that the server keeps open would hold it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  char buffer[16 * 1024];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content = Pattern(64 * 1024);
    WriteAll(dir / "www/Android/res/p.zip", content);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
  }

  // One blocking GET: the client's result and the bytes that became the file.
  struct Fetched {
    bool ok;
    long status;
    std::int64_t received;
    std::string bytes;
  };
  // The bytes are read only after a success. All fetches write to the same "out", so after a
  // failure the file there could be that of an earlier fetch.
  Fetched Fetch(const std::string& path) {
    http::DownloadClient client;
    fs::path out = dir / "out";
    bool ok = client.Download(server.Url(path), out.string());
    return {ok, client.statusCode(), client.receivedBytes(), ok ? ReadAll(out) : ""};
  }

  // Declared before the server, so the folder exists when the server's options are built and is
  // removed after the server has been destroyed.
  testing_support::TempDir dir;
  serve::Server server{{dir / "www"}};
  std::string content;
};

TEST_F(ServeTest, FaultsShapeTheAnswer) {
  const std::string path = "/Android/res/p.zip";
  std::string corrupted = content;
  // The server names the byte that its fault changes, so the expected body is the content with
  // that one byte altered.
  corrupted[serve::Server::CorruptedOffset(content.size())] ^= 0x5a;
  // A cut answer has status 200 and still fails, because the body ends short; a cut at 0 is a
  // fault of its own and not the absence of one. A corrupted answer has the right length, so the
  // client reports success. The throttled one needs about 16 ms for 64 KiB at 4 MiB/s.
  struct Case {
    const char* what;
    serve::Fault fault;
    bool ok;
    long status;
    std::int64_t received;
    std::string bytes;
  } cases[] = {
      {"status", {.status = 500}, false, 500, 0, ""},
      {"cut", {.cutAfterBytes = 1000}, false, 200, 1000, ""},
      {"cut at zero", {.cutAfterBytes = 0}, false, 200, 0, ""},
      {"corrupt", {.corrupt = true}, true, 200, 64 * 1024, corrupted},
      {"throttled but whole", {.bytesPerSecond = 4 * 1024 * 1024}, true, 200, 64 * 1024, content},
  };
  for (const Case& c : cases) {
    server.SetFault(path, c.fault);
    Fetched got = Fetch(path);
    EXPECT_EQ(got.ok, c.ok) << c.what;
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.received, c.received) << c.what;
    // Compared inside EXPECT_TRUE so that a failure prints a size and not two bodies of 64 KiB.
    EXPECT_TRUE(got.bytes == c.bytes) << c.what << ": " << got.bytes.size() << " bytes";
  }
  server.ClearFault(path);
  EXPECT_EQ(Fetch(path).bytes, content) << "cleared";
}

TEST_F(ServeTest, ScriptedContentStandsInForFiles) {
  server.SetContent("/vnbtapi", "{\"code\":1}");
  // Empty content is a full answer of its own: it hides the file on disk and is served as a
  // successful download of no bytes.
  server.SetContent("/Android/res/p.zip", "");
  EXPECT_EQ(Fetch("/vnbtapi").bytes, "{\"code\":1}");
  Fetched empty = Fetch("/Android/res/p.zip");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.bytes, "");
  server.SetFault("/vnbtapi", {.corrupt = true});
  std::string corrupted = "{\"code\":1}";
  corrupted[serve::Server::CorruptedOffset(corrupted.size())] ^= 0x5a;
  EXPECT_EQ(Fetch("/vnbtapi").bytes, corrupted) << "faults apply to it too";
  // Clearing the script uncovers the file, which was never changed.
  server.ClearContent("/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, content);
}

TEST_F(ServeTest, AFaultForNRequestsThenTheFile) {
  // Requests one and two use the fault up and the third gets the file. The count at the end is 3,
  // as failed answers are recorded too.
  server.SetFault("/Android/res/p.zip", {.status = 503, .times = 2});
  EXPECT_EQ(Fetch("/Android/res/p.zip").status, 503);
  EXPECT_EQ(Fetch("/Android/res/p.zip").status, 503);
  Fetched third = Fetch("/Android/res/p.zip");
  EXPECT_TRUE(third.ok);
  EXPECT_EQ(third.bytes, content);
  EXPECT_EQ(server.CountRequests("/Android/res/p.zip"), 3);
}

TEST_F(ServeTest, DelaysAndThrottlesTakeAtLeastTheirTime) {
  struct Case {
    const char* what;
    serve::Fault fault;
    std::chrono::milliseconds atLeast;
  } cases[] = {
      {"delay", {.delayMs = 150}, std::chrono::milliseconds(150)},
      // 64 KiB at 256 KiB/s: the last of twenty chunks is due after 0.19 s.
      {"throttle", {.bytesPerSecond = 256 * 1024}, std::chrono::milliseconds(180)},
  };
  // Only lower bounds are checked: a busy machine may take longer, but must not finish sooner.
  for (const Case& c : cases) {
    server.SetFault("/Android/res/p.zip", c.fault);
    auto start = Clock::now();
    Fetched got = Fetch("/Android/res/p.zip");
    auto took = Clock::now() - start;
    EXPECT_EQ(got.bytes, content) << c.what;
    EXPECT_GE(took, c.atLeast) << c.what;
  }
}

TEST_F(ServeTest, RecordsEveryRequestBeforeAnswering) {
  // The query is kept apart from the path, so the record shows the plain path and "v=42"
  // separately.
  Fetch("/Android/res/p.zip?v=42");
  Fetch("/missing.zip");
  auto post = http::WebRequest::PostForm(server.Url("/Client/Log"), {{"msg", "a b&c=中"}});
  post->Send();
  // The request advances only while Poll is called from this thread, so the loop drives it; the
  // time limit keeps a lost answer from hanging the test.
  auto end = Clock::now() + std::chrono::seconds(10);
  while (!post->IsDone() && Clock::now() < end) http::Poll();
  ASSERT_TRUE(post->IsDone());

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/Android/res/p.zip");
  EXPECT_EQ(requests[0].query, "v=42");
  EXPECT_EQ(requests[1].path, "/missing.zip");
  EXPECT_EQ(requests[2].method, "POST");
  // The value holds a space, an ampersand, an equals sign and a non-ASCII character. Getting a
  // single pair back shows that it was escaped on the way out and was not split at the ampersand.
  EXPECT_EQ(requests[2].form,
            (std::vector<std::pair<std::string, std::string>>{{"msg", "a b&c=中"}}));
  EXPECT_EQ(server.CountRequests("/missing.zip"), 1);
  server.ClearRequests();
  EXPECT_TRUE(server.requests().empty());
}

// The record tells connections apart: a kept-alive server answers one client's requests on one
// connection, the default one closes after each answer.
TEST_F(ServeTest, KeepAliveServesOneClientOnOneConnection) {
  for (bool keepAlive : {false, true}) {
    serve::ServerOptions options{dir / "www"};
    options.keepAlive = keepAlive;
    serve::Server other(options);
    std::string error;
    ASSERT_TRUE(other.Start(error)) << error;
    {
      http::DownloadClient client;
      for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.Download(other.Url("/Android/res/p.zip"), (dir / "k").string()))
            << client.error();
    }  // the client closes its connection, so a kept-alive server stops at once
    // Connections of one client differ in their local port, which the server sees as remotePort.
    // Three downloads thus give three distinct ports when each answer closes its connection, and
    // one when it is kept.
    std::set<int> connections;
    for (const auto& r : other.requests()) connections.insert(r.remotePort);
    EXPECT_EQ(connections.size(), keepAlive ? 1u : 3u) << "keep-alive " << keepAlive;
    EXPECT_EQ(ReadAll(dir / "k"), content);
  }
}

// A download pool opens all its connections at once: the server's accept queue holds them all,
// so none is dropped and comes back only after the client's retry a second later. A dropped SYN,
// or a handshake's last ACK dropped with the request behind it, is sent again: every connection
// here sent each of its segments once.
TEST_F(ServeTest, AcceptsSixteenConnectionsAtOnce) {
  // The kernel caps the length passed to listen at its own limit, so this checks the length in
  // force and not the one asked for.
  EXPECT_GE(ListenBacklog(server.port()), 128);
  constexpr int kConnections = 16;
  std::vector<int> sockets;
  // Starts all the handshakes before waiting for one; connecting in turn would let the server
  // empty its queue between them.
  for (int i = 0; i < kConnections; ++i) {
    sockets.push_back(ConnectWithoutWaiting(server.port()));
    ASSERT_GE(sockets.back(), 0) << "connection " << i << ": " << std::strerror(errno);
  }
  const std::string request =
      "GET /Android/res/p.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Connection: close\r\n\r\n";
  for (int i = 0; i < kConnections; ++i) {
    // Writable means that the attempt is over, not that it succeeded; SO_ERROR below tells which.
    pollfd connected{sockets[i], POLLOUT, 0};
    ASSERT_EQ(poll(&connected, 1, 10000), 1) << "connection " << i << " never connected";
    int failure = 0;
    socklen_t size = sizeof failure;
    getsockopt(sockets[i], SOL_SOCKET, SO_ERROR, &failure, &size);
    ASSERT_EQ(failure, 0) << "connection " << i << ": " << std::strerror(failure);
    // MSG_NOSIGNAL makes a connection closed by the peer an error of send; otherwise SIGPIPE would
    // end the whole test program.
    ASSERT_EQ(send(sockets[i], request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
  }
  for (int i = 0; i < kConnections; ++i) {
    const std::string answer = ReadToEnd(sockets[i]);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << "connection " << i;
    EXPECT_TRUE(answer.ends_with(content))
        << "connection " << i << ": " << answer.size() << " bytes";
    // Read before the close, while the socket still has its counters. A dropped and repeated
    // segment leaves a count here even though the answer arrived whole.
    tcp_info info{};
    socklen_t size = sizeof info;
    ASSERT_EQ(getsockopt(sockets[i], IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    EXPECT_EQ(info.tcpi_total_retrans, 0u) << "connection " << i << " sent a segment again";
    close(sockets[i]);
  }
  EXPECT_EQ(server.CountRequests("/Android/res/p.zip"), kConnections);
}

// A served file stays mapped between requests; a new file under its name is served from then on,
// whether it came by a rename (as the packer writes) or was written over in place.
TEST_F(ServeTest, AReplacedFileIsServedAnew) {
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, content);
  // The prefix is needed because the longer pattern starts with the same 64 KiB as the old
  // content; with it, the difference shows from the first byte.
  const std::string renamed = Pattern(100 * 1024).replace(0, 7, "renamed");
  WriteAll(dir / "www/Android/res/p.zip.new", renamed);
  fs::rename(dir / "www/Android/res/p.zip.new", dir / "www/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, renamed);
  const std::string rewritten = "rewritten in place, shorter";
  // Much shorter than the 100 KiB served just before, so an answer that kept the old length or the
  // old bytes would not compare equal.
  WriteAll(dir / "www/Android/res/p.zip", rewritten);
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, rewritten);
  // A file that has gone must give 404, even though its content was served a moment ago.
  fs::remove(dir / "www/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").status, 404);
}

TEST_F(ServeTest, StaysInsideItsFolder) {
  WriteAll(dir / "secret.txt", "secret");
  // %2e is an encoded dot and %2f an encoded slash. Once decoded, the first three climb from their
  // folder to the one above www, where the secret file does exist; the last names a folder inside
  // the root, which is not served either.
  for (std::string path : {"/%2e%2e/secret.txt", "/Android/%2e%2e/%2e%2e/secret.txt",
                           "/Android/res/..%2f..%2f..%2fsecret.txt", "/Android"}) {
    Fetched got = Fetch(path);
    EXPECT_FALSE(got.ok) << path;
    EXPECT_EQ(got.status, 404) << path;
  }
}

TEST_F(ServeTest, StartFailsClearly) {
  std::string error;
  // The fixture's server already listens on this port, so the second one cannot bind it, and the
  // error must name the port.
  serve::Server busy({dir / "www", false, "", "", server.port()});
  EXPECT_FALSE(busy.Start(error));
  EXPECT_NE(error.find(std::to_string(server.port())), std::string::npos) << error;

  serve::Server badTls({dir / "www", true, "not a certificate", "not a key"});
  EXPECT_FALSE(badTls.Start(error));
  EXPECT_NE(error.find("PEM"), std::string::npos) << error;

  serve::TestCertificates certs;
  EXPECT_FALSE(serve::MakeTestCertificates(certs, error, {}));
}

// The executable serves HTTPS with a CA it writes out, and stops cleanly on SIGTERM.
TEST_F(ServeTest, TheExecutable) {
  std::string ca = (dir / "ca.pem").string();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    std::string root = (dir / "www").string();
    // execl returns only when it fails. _exit then leaves without running the exit handlers or
    // flushing the buffers copied from the test process.
    execl(WRENHOLD_SERVE_EXE, "wrenhold-serve", root.c_str(), "--https", ca.c_str(), nullptr);
    _exit(127);
  }
  testing_support::ScopedChild child(pid);
  // While the parent held a write end, a child that died before printing its line would leave the
  // read loop below waiting for ever.
  close(out[1]);
  std::string url;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') url += c;
  close(out[0]);
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;

  // The CA file is used only after the URL line has been read, which relies on the executable
  // having written the file before it prints that line.
  ASSERT_EQ(http::Settings::SetExtraCaFile(ca), "");
  {
    // Two files on the one kept connection, closed before the stop.
    http::DownloadClient client;
    for (const char* name : {"got", "again"}) {
      bool ok = client.Download(url + "/Android/res/p.zip", (dir / name).string());
      EXPECT_TRUE(ok) << client.error();
      EXPECT_EQ(ReadAll(dir / name), content);
    }
  }
  // The setting is process-wide, so it is taken back before the tests that follow.
  http::Settings::ClearExtraCaFile();

  const std::optional<int> status = child.Stop(SIGTERM);
  ASSERT_TRUE(status) << "still running after SIGTERM";
  // A plain exit with 0 shows that the program handled the signal itself; the default action of
  // SIGTERM would be reported as a death by signal 15.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace toolstest
