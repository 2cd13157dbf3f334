#include <atomic>
#include <thread>

#include "HttpTestSupport.h"
#include "platform/http/DownloadClient.h"
#include "platform/packages/Crypto.h"

namespace httptest {
namespace {

using http::DownloadClient;

// Repeatable bytes without a short period. The term i * 31 alone would repeat every 256 bytes; i /
// 251 shifts later blocks, so index 0 gives 0 and index 256 gives 7936 + 1, which is 1 in the low
// byte. Lost or swapped blocks therefore change the content.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
  return s;
}

class DownloadClientTest : public ServedFolder {
 protected:
  // The base class starts the server, so it runs first; the tests then find the 100 KiB file under
  // its root.
  void SetUp() override {
    ServedFolder::SetUp();
    content = Pattern(100 * 1024);
    WriteAll(root / "Font/simhei.zip", content);
  }
  std::string content;
  testing_support::TempDir temp;
};

TEST_F(DownloadClientTest, WholeBodiesOnlyBecomeFiles) {
  std::string md5 = packages::Md5Hex(content);
  struct Case {
    const char* what;
    std::optional<serve::Fault> fault;
    bool ok;
    std::string error;  // expected in the error text
  } cases[] = {
      {"plain", std::nullopt, true, ""},
      {"server error", serve::Fault{.status = 503}, false, ": HTTP status 503"},
      {"cut connection", serve::Fault{.cutAfterBytes = 40000}, false, "GET http"},
      {"corrupted body", serve::Fault{.corrupt = true}, true, ""},
  };
  for (const Case& c : cases) {
    // Faults stay set on the server, so the previous row's must go before this row's is applied.
    server.ClearFaults();
    if (c.fault) server.SetFault("/Font/simhei.zip", *c.fault);
    DownloadClient client;
    std::string path = (temp / "dl/Font/simhei.zip").string();
    bool ok = client.Download(server.Url("/Font/simhei.zip"), path);
    EXPECT_EQ(ok, c.ok) << c.what << ": " << client.error();
    EXPECT_EQ(std::filesystem::exists(path), c.ok) << c.what << ": a failed file is removed";
    if (!c.ok) {
      EXPECT_NE(client.error().find(c.error), std::string::npos)
          << c.what << ": " << client.error();
      EXPECT_NE(client.error().find(server.Url("/Font/simhei.zip")), std::string::npos);
      continue;
    }
    EXPECT_EQ(client.receivedBytes(), static_cast<std::int64_t>(content.size())) << c.what;
    EXPECT_EQ(client.totalBytes(), static_cast<std::int64_t>(content.size())) << c.what;
    EXPECT_EQ(client.statusCode(), 200);
    EXPECT_EQ(client.md5(), packages::Md5Hex(ReadAll(path))) << c.what << ": md5 of the file";
    // A corrupted body still arrives with status 200 and full length, so Download succeeds; the
    // caller has to compare the MD5 with the expected one.
    EXPECT_EQ(client.md5() == md5, !c.fault) << c.what << ": only the MD5 shows corruption";
  }
}

TEST_F(DownloadClientTest, AMissingFileFailsWith404AndLeavesNothing) {
  DownloadClient client;
  std::string path = (temp / "x.zip").string();
  EXPECT_FALSE(client.Download(server.Url("/missing.zip"), path));
  EXPECT_EQ(client.error(), "GET " + server.Url("/missing.zip") + ": HTTP status 404");
  EXPECT_EQ(client.statusCode(), 404);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadClientTest, ACutConnectionStopsAtTheCut) {
  server.SetFault("/Font/simhei.zip", {.cutAfterBytes = 30000});
  DownloadClient client;
  EXPECT_FALSE(client.Download(server.Url("/Font/simhei.zip"), (temp / "f").string()));
  EXPECT_EQ(client.receivedBytes(), 30000);
  // The total is the announced size, 102400, even though 30000 bytes arrived.
  EXPECT_EQ(client.totalBytes(), static_cast<std::int64_t>(content.size()));
}

TEST_F(DownloadClientTest, OtherThreadsSeeProgressAndCanCancel) {
  WriteAll(root / "big.zip", Pattern(1 << 20));
  // At this rate the 1 MiB file takes about two and a half seconds, which leaves ample time to
  // cancel after the first 100 KiB.
  server.SetFault("/big.zip", {.bytesPerSecond = 400 * 1024});
  DownloadClient client;
  std::string path = (temp / "big.zip").string();
  std::atomic<std::int64_t> seenWhileRunning{0};
  std::atomic<bool> returned{false};
  std::thread watcher([&] {
    // The second condition ends the loop if the download returns early; otherwise the join below
    // would wait for ever.
    while (client.receivedBytes() < 100 * 1024 && !returned)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seenWhileRunning = client.receivedBytes();
    client.Cancel();
  });
  bool ok = client.Download(server.Url("/big.zip"), path);
  returned = true;
  watcher.join();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(client.cancelled());
  EXPECT_EQ(client.error(), "GET " + server.Url("/big.zip") + ": cancelled");
  EXPECT_GE(seenWhileRunning, 100 * 1024);
  EXPECT_LT(client.receivedBytes(), 1 << 20) << "stopped before the end";
  EXPECT_EQ(client.totalBytes(), 1 << 20);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Cancelling is permanent for the client: a later download of a good file fails too.
  EXPECT_FALSE(client.Download(server.Url("/Font/simhei.zip"), path)) << "stays cancelled";
}

TEST_F(DownloadClientTest, OneClientDownloadsFilesOneAfterAnother) {
  WriteAll(root / "b.zip", "second");
  DownloadClient client;
  ASSERT_TRUE(client.Download(server.Url("/Font/simhei.zip"), (temp / "a").string()))
      << client.error();
  // A failure in the middle shows that neither its error nor its counters leak into the next
  // download.
  EXPECT_FALSE(client.Download(server.Url("/none.zip"), (temp / "n").string()));
  ASSERT_TRUE(client.Download(server.Url("/b.zip"), (temp / "b").string())) << client.error();
  EXPECT_EQ(client.error(), "") << "each download starts clean";
  EXPECT_EQ(client.receivedBytes(), 6);
  EXPECT_EQ(client.md5(), packages::Md5Hex(std::string("second")));
  EXPECT_EQ(ReadAll(temp / "a"), content);
}

TEST_F(DownloadClientTest, AnUnwritablePathFailsNamingIt) {
  WriteAll(temp / "file", "x");
  // No folder can be created where a regular file lies, so opening the target fails whatever the
  // user's permissions are.
  std::string path = (temp / "file/below.zip").string();  // a folder that is a file
  DownloadClient client;
  EXPECT_FALSE(client.Download(server.Url("/Font/simhei.zip"), path));
  EXPECT_NE(client.error().find(path), std::string::npos) << client.error();
}

}  // namespace
}  // namespace httptest
