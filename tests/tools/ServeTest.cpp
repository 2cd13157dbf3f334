#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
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
  Fetched Fetch(const std::string& path) {
    http::DownloadClient client;
    fs::path out = dir / "out";
    bool ok = client.Download(server.Url(path), out.string());
    return {ok, client.statusCode(), client.receivedBytes(), ok ? ReadAll(out) : ""};
  }

  testing_support::TempDir dir;
  serve::Server server{{dir / "www"}};
  std::string content;
};

TEST_F(ServeTest, FaultsShapeTheAnswer) {
  const std::string path = "/Android/res/p.zip";
  std::string corrupted = content;
  corrupted[serve::Server::CorruptedOffset(content.size())] ^= 0x5a;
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
    EXPECT_TRUE(got.bytes == c.bytes) << c.what << ": " << got.bytes.size() << " bytes";
  }
  server.ClearFault(path);
  EXPECT_EQ(Fetch(path).bytes, content) << "cleared";
}

TEST_F(ServeTest, ScriptedContentStandsInForFiles) {
  server.SetContent("/vnbtapi", "{\"code\":1}");
  server.SetContent("/Android/res/p.zip", "");
  EXPECT_EQ(Fetch("/vnbtapi").bytes, "{\"code\":1}");
  Fetched empty = Fetch("/Android/res/p.zip");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.bytes, "");
  server.SetFault("/vnbtapi", {.corrupt = true});
  std::string corrupted = "{\"code\":1}";
  corrupted[serve::Server::CorruptedOffset(corrupted.size())] ^= 0x5a;
  EXPECT_EQ(Fetch("/vnbtapi").bytes, corrupted) << "faults apply to it too";
  server.ClearContent("/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, content);
}

TEST_F(ServeTest, AFaultForNRequestsThenTheFile) {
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
  Fetch("/Android/res/p.zip?v=42");
  Fetch("/missing.zip");
  auto post = http::WebRequest::PostForm(server.Url("/Client/Log"), {{"msg", "a b&c=中"}});
  post->Send();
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
    std::set<int> connections;
    for (const auto& r : other.requests()) connections.insert(r.remotePort);
    EXPECT_EQ(connections.size(), keepAlive ? 1u : 3u) << "keep-alive " << keepAlive;
    EXPECT_EQ(ReadAll(dir / "k"), content);
  }
}

// A served file stays mapped between requests; a new file under its name is served from then on,
// whether it came by a rename (as the packer writes) or was written over in place.
TEST_F(ServeTest, AReplacedFileIsServedAnew) {
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, content);
  const std::string renamed = Pattern(100 * 1024).replace(0, 7, "renamed");
  WriteAll(dir / "www/Android/res/p.zip.new", renamed);
  fs::rename(dir / "www/Android/res/p.zip.new", dir / "www/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, renamed);
  const std::string rewritten = "rewritten in place, shorter";
  WriteAll(dir / "www/Android/res/p.zip", rewritten);
  EXPECT_EQ(Fetch("/Android/res/p.zip").bytes, rewritten);
  fs::remove(dir / "www/Android/res/p.zip");
  EXPECT_EQ(Fetch("/Android/res/p.zip").status, 404);
}

TEST_F(ServeTest, StaysInsideItsFolder) {
  WriteAll(dir / "secret.txt", "secret");
  for (std::string path : {"/%2e%2e/secret.txt", "/Android/%2e%2e/%2e%2e/secret.txt",
                           "/Android/res/..%2f..%2f..%2fsecret.txt", "/Android"}) {
    Fetched got = Fetch(path);
    EXPECT_FALSE(got.ok) << path;
    EXPECT_EQ(got.status, 404) << path;
  }
}

TEST_F(ServeTest, StartFailsClearly) {
  std::string error;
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
    execl(WRENHOLD_SERVE_EXE, "wrenhold-serve", root.c_str(), "--https", ca.c_str(), nullptr);
    _exit(127);
  }
  testing_support::ScopedChild child(pid);
  close(out[1]);
  std::string url;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') url += c;
  close(out[0]);
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;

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
  http::Settings::ClearExtraCaFile();

  const std::optional<int> status = child.Stop(SIGTERM);
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace toolstest
