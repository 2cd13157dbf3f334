#include <chrono>
#include <fstream>
#include <map>

#include "ResourceTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"

namespace resourcestest {
namespace {

using resources::Download;
using resources::DownloadStatus;

class Downloads : public ResourceTest {
 protected:
  // A file of `size` bytes on the server; returns its URL.
  std::string Serve(const std::string& name, std::size_t size) {
    bytes[name] = Noise(size);
    std::ofstream(www / name, std::ios::binary) << bytes[name];
    return server->Url("/" + name);
  }
  resources::DownloadInfo Info(const std::string& name, bool withHash = true) {
    return {server->Url("/" + name), (cacheDir / name).string(),
            withHash ? packages::Md5Hex(bytes[name]) : "",
            static_cast<std::int64_t>(bytes[name].size())};
  }
  std::map<std::string, std::string> bytes;
};

TEST_F(Downloads, AtMostTwoRunAtOnceAndAllArrive) {
  std::vector<std::shared_ptr<Download>> all;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "f" + std::to_string(i);
    Serve(name, 1000);
    serve::Fault slow;
    slow.delayMs = 60;
    server->SetFault("/" + name, slow);
    all.push_back(Download::DownloadAsync(Info(name)));
  }
  std::size_t most = 0;
  ASSERT_TRUE(RunUntil([&] {
    most = std::max(most, Download::RunningCount());
    for (auto& d : all)
      if (!d->isDone()) return false;
    return true;
  }));
  EXPECT_EQ(most, 2u);
  for (auto& d : all) {
    EXPECT_EQ(d->status(), DownloadStatus::Success) << d->info.url << ": " << d->error();
    EXPECT_EQ(d->downloadedBytes(), 1000);
  }
}

TEST_F(Downloads, AFailedTryIsRetriedAfterTheDelay) {
  Serve("once", 5000);
  server->SetFault("/once", [] {
    serve::Fault f = StatusFault(500);
    f.times = 2;
    return f;
  }());
  const auto start = std::chrono::steady_clock::now();
  auto d = Download::DownloadAsync(Info("once"));
  ASSERT_TRUE(RunUntil([&] { return d->isDone(); }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(d->status(), DownloadStatus::Success) << d->error();
  EXPECT_EQ(d->retries(), 2);
  EXPECT_EQ(server->CountRequests("/once"), 3);
  EXPECT_GE(elapsed, 2 * Download::RetryDelay);
  EXPECT_EQ(bytes["once"], [&] {
    std::ifstream in(cacheDir / "once", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
}

TEST_F(Downloads, OnlyAWholeVerifiedBodyReachesItsPath) {
  Serve("body", 20000);
  const struct {
    const char* what;
    resources::DownloadInfo info;
    serve::Fault fault;
    const char* text;
  } cases[] = {
      {"wrong MD5", Info("body"), CorruptFault(), "MD5"},
      {"short body", Info("body"), CutFault(5000), "/body"},
      {"server error", Info("body"), StatusFault(404), "404"},
  };
  for (const auto& c : cases) {
    server->SetFault("/body", c.fault);
    auto d = Download::DownloadAsync(c.info);
    ASSERT_TRUE(RunUntil([&] { return d->isDone(); })) << c.what;
    EXPECT_EQ(d->status(), DownloadStatus::Failed) << c.what;
    EXPECT_NE(d->error().find(c.text), std::string::npos) << c.what << ": " << d->error();
    EXPECT_EQ(d->retries(), Download::MaxRetryTimes) << c.what;
    EXPECT_FALSE(fs::exists(c.info.savePath)) << c.what;
    EXPECT_FALSE(fs::exists(c.info.savePath + ".part")) << c.what;
  }
}

TEST_F(Downloads, SamePathSharesOneDownloadAndCancelEndsIt) {
  Serve("slow", 1000);
  serve::Fault slow;
  slow.delayMs = 300;
  server->SetFault("/slow", slow);
  auto first = Download::DownloadAsync(Info("slow"));
  auto second = Download::DownloadAsync(Info("slow"));
  EXPECT_EQ(first, second);
  RunFrames(2);
  first->Cancel();
  ASSERT_TRUE(RunUntil([&] { return first->isDone(); }));
  EXPECT_EQ(first->status(), DownloadStatus::Failed);
  EXPECT_NE(first->error().find("cancelled"), std::string::npos) << first->error();
  EXPECT_FALSE(fs::exists(first->info.savePath));
}

TEST_F(Downloads, BandwidthIsTheBytesOfTheLastWindow) {
  // Short frames: the transfer ends well inside the first window even on a busy machine.
  engine::FrameLoop::UseFixedStep(0.002);
  Serve("big", 200000);
  auto d = Download::DownloadAsync(Info("big"));
  ASSERT_TRUE(RunUntil([&] { return d->isDone(); }));
  ASSERT_EQ(d->status(), DownloadStatus::Success) << d->error();
  // The window closes once more than a second has passed on the frame clock.
  RunFrames(550);
  EXPECT_EQ(Download::TotalBandwidth, 200000);
  RunFrames(550);
  EXPECT_EQ(Download::TotalBandwidth, 0) << "nothing arrived in the next window";
}

}  // namespace
}  // namespace resourcestest
