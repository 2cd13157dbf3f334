#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "ResourceTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/http/Settings.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Versions.h"

namespace resourcestest {
namespace {

using resources::Download;
using resources::DownloadStatus;

constexpr auto kWorkerWait = std::chrono::seconds(20);

// The pool's worker count and the low-speed limit are process-wide: every test starts from the
// defaults and leaves them so.
class PoolTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    Download::SetWorkerCount(Download::kDefaultWorkers);
  }
  void TearDown() override {
    Download::ClearAll();
    Download::SetWorkerCount(Download::kDefaultWorkers);
    http::Settings::SetLowSpeedLimit(http::Settings::kDefaultLowSpeedBytesPerSecond,
                                     http::Settings::kDefaultLowSpeedSeconds);
    ResourceTest::TearDown();
  }
  // Lets the workers finish what they hold, without a frame.
  static void WaitForWorkers() { ASSERT_TRUE(Download::WaitForWorkers(kWorkerWait)); }
};

class Downloads : public PoolTest {
 protected:
  // A file of `size` bytes on the server; returns its URL.
  std::string Serve(const std::string& name, std::size_t size) {
    bytes[name] = Noise(size);
    std::ofstream(www / name, std::ios::binary) << bytes[name];
    return server->Url("/" + name);
  }
  resources::DownloadInfo Info(const std::string& name, bool withHash = true,
                               const serve::Server* from = nullptr) {
    return {(from ? from : server.get())->Url("/" + name), (cacheDir / name).string(),
            withHash ? packages::Md5Hex(bytes[name]) : "",
            static_cast<std::int64_t>(bytes[name].size())};
  }
  std::string Saved(const std::string& name) const {
    std::ifstream in(cacheDir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::map<std::string, std::string> bytes;
};

TEST_F(Downloads, AtMostTheWorkersRunAtOnceAndAllArrive) {
  Download::SetWorkerCount(3);
  std::vector<std::shared_ptr<Download>> all;
  for (int i = 0; i < 8; ++i) {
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
  EXPECT_EQ(most, 3u);
  for (auto& d : all) {
    EXPECT_EQ(d->status(), DownloadStatus::Success) << d->info.url << ": " << d->error();
    EXPECT_EQ(d->downloadedBytes(), 1000);
  }
}

// The workers take queued files themselves: between two frames they fetch and verify them all,
// and the next frame reports every one.
TEST_F(Downloads, WorkersDoNotWaitForFrames) {
  std::vector<std::shared_ptr<Download>> all;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "q" + std::to_string(i);
    Serve(name, 3000 + i);
    all.push_back(Download::DownloadAsync(Info(name)));
  }
  WaitForWorkers();
  for (auto& d : all) EXPECT_FALSE(d->isDone()) << "reported on the main thread only";
  RunFrames(1);
  for (auto& d : all) {
    EXPECT_EQ(d->status(), DownloadStatus::Success) << d->info.url << ": " << d->error();
    EXPECT_EQ(Saved(fs::path(d->info.savePath).filename().string()),
              bytes[fs::path(d->info.savePath).filename().string()]);
  }
}

// Retries wait RetryDelay on the frame clock, whatever the real time: with 20 ms frames the
// fifth frame after a failure is the first that may ask again (the sixth when the summed steps
// fall just short of it).
TEST_F(Downloads, AFailedTryIsRetriedAfterTheDelayOnTheFrameClock) {
  constexpr int kDelayFrames = static_cast<int>(Download::RetryDelay.count() / 20);
  Serve("once", 5000);
  server->SetFault("/once", [] {
    serve::Fault f = StatusFault(500);
    f.times = 2;
    return f;
  }());
  auto d = Download::DownloadAsync(Info("once"));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    for (int frame = 0; d->retries() < attempt && frame < 50; ++frame) {
      WaitForWorkers();
      RunFrames(1);
    }
    ASSERT_EQ(d->retries(), attempt) << d->error();
    EXPECT_NE(d->error().find("500"), std::string::npos) << d->error();
    int waited = 0;
    while (server->CountRequests("/once") == attempt && waited < 50) {
      RunFrames(1);
      ++waited;
      WaitForWorkers();
    }
    EXPECT_GE(waited, kDelayFrames) << "attempt " << attempt;
    EXPECT_LE(waited, kDelayFrames + 1) << "attempt " << attempt;
  }
  WaitForWorkers();
  RunFrames(1);
  EXPECT_EQ(d->status(), DownloadStatus::Success) << d->error();
  EXPECT_EQ(d->retries(), 2);
  EXPECT_EQ(server->CountRequests("/once"), 3);
  EXPECT_EQ(bytes["once"], Saved("once"));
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

// A download with a place to go: the worker moves the verified file there, and a whole copy
// already there is taken without asking the server.
TEST_F(Downloads, AVerifiedFileIsMovedWhereItGoes) {
  Serve("moved", 20000);
  const fs::path target = dir / "moved" / "in place.zip";
  const struct {
    const char* what;
    std::string atTarget;  // empty: none
    int requests;
  } cases[] = {
      {"nothing there yet", "", 1},
      {"a whole copy there", bytes["moved"], 0},
      {"a damaged copy there", std::string(20000, 'x'), 1},
  };
  for (const auto& c : cases) {
    server->ClearRequests();
    fs::remove_all(target.parent_path());
    if (!c.atTarget.empty()) {
      fs::create_directories(target.parent_path());
      std::ofstream(target, std::ios::binary) << c.atTarget;
    }
    resources::DownloadInfo info = Info("moved");
    info.moveTo = target.string();
    auto d = Download::DownloadAsync(info);
    ASSERT_TRUE(RunUntil([&] { return d->isDone(); })) << c.what;
    EXPECT_EQ(d->status(), DownloadStatus::Success) << c.what << ": " << d->error();
    EXPECT_EQ(d->downloadedBytes(), 20000) << c.what;
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes["moved"]) << c.what;
    EXPECT_FALSE(fs::exists(info.savePath)) << c.what << ": nothing stays behind";
    EXPECT_EQ(server->CountRequests("/moved"), c.requests) << c.what;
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

// A download cancelled while it waits for its retry ends at the next frame and never asks again.
TEST_F(Downloads, CancelDuringTheRetryDelayEndsIt) {
  Serve("flaky", 3000);
  server->SetFault("/flaky", StatusFault(503));
  auto d = Download::DownloadAsync(Info("flaky"));
  for (int frame = 0; d->retries() < 1 && frame < 50; ++frame) {
    WaitForWorkers();
    RunFrames(1);
  }
  ASSERT_EQ(d->retries(), 1) << d->error();
  d->Cancel();
  RunFrames(1);
  EXPECT_EQ(d->status(), DownloadStatus::Failed);
  EXPECT_NE(d->error().find("cancelled"), std::string::npos) << d->error();
  RunFrames(10);
  WaitForWorkers();
  EXPECT_EQ(server->CountRequests("/flaky"), 1);
  EXPECT_EQ(Download::QueuedCount(), 0u);
}

// A restart in the middle of transfers: every worker stops at once, nothing reaches a final
// name, and the pool serves the next download again.
TEST_F(Downloads, ClearAllStopsEveryWorkerMidTransfer) {
  Download::SetWorkerCount(4);
  std::vector<std::shared_ptr<Download>> all;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "big" + std::to_string(i);
    Serve(name, 1 << 20);
    serve::Fault slow;
    slow.bytesPerSecond = 256 * 1024;  // four seconds a file
    server->SetFault("/" + name, slow);
    all.push_back(Download::DownloadAsync(Info(name)));
  }
  ASSERT_TRUE(RunUntil([&] {
    int receiving = 0;
    for (auto& d : all) receiving += d->downloadedBytes() > 0;
    return receiving == 4;
  }));
  const auto start = std::chrono::steady_clock::now();
  Download::ClearAll();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
      << "the workers waited for their transfers";
  EXPECT_EQ(Download::RunningCount(), 0u);
  EXPECT_EQ(Download::QueuedCount(), 0u);
  for (auto& d : all) {
    EXPECT_EQ(d->status(), DownloadStatus::Failed) << d->info.url;
    EXPECT_NE(d->error().find("cancelled"), std::string::npos) << d->error();
    EXPECT_FALSE(fs::exists(d->info.savePath)) << d->info.savePath;
    EXPECT_FALSE(fs::exists(d->info.savePath + ".part")) << d->info.savePath;
  }
  server->ClearFaults();
  auto again = Download::DownloadAsync(Info("big0"));
  ASSERT_TRUE(RunUntil([&] { return again->isDone(); }));
  EXPECT_EQ(again->status(), DownloadStatus::Success) << again->error();
  EXPECT_EQ(Saved("big0"), bytes["big0"]);
}

// Each worker keeps its connection: a kept-alive server sees no more connections than workers.
TEST_F(Downloads, WorkersKeepTheirConnections) {
  Download::SetWorkerCount(3);
  serve::ServerOptions options{www};
  options.keepAlive = true;
  serve::Server kept(options);
  std::string error;
  ASSERT_TRUE(kept.Start(error)) << error;
  std::vector<std::shared_ptr<Download>> all;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "k" + std::to_string(i);
    Serve(name, 20000);
    all.push_back(Download::DownloadAsync(Info(name, true, &kept)));
  }
  ASSERT_TRUE(RunUntil(
      [&] { return std::all_of(all.begin(), all.end(), [](auto& d) { return d->isDone(); }); }));
  for (auto& d : all) EXPECT_EQ(d->status(), DownloadStatus::Success) << d->error();
  std::set<int> connections;
  for (const auto& r : kept.requests()) connections.insert(r.remotePort);
  EXPECT_EQ(kept.requests().size(), all.size());
  EXPECT_GE(connections.size(), 1u);
  EXPECT_LE(connections.size(), 3u) << "one connection per worker";
  Download::ClearAll();  // the workers close their connections, so the server stops at once
}

// A body that trickles below the low-speed limit fails with libcurl's text and is retried.
TEST_F(Downloads, ACrawlingTransferFailsAtTheLowSpeedLimitAndIsRetried) {
  http::Settings::SetLowSpeedLimit(4096, 1);
  Serve("crawl", 20000);
  serve::Fault crawl;
  crawl.bytesPerSecond = 500;  // 40 s for the whole body
  crawl.times = 1;
  server->SetFault("/crawl", crawl);
  const auto start = std::chrono::steady_clock::now();
  auto d = Download::DownloadAsync(Info("crawl"));
  ASSERT_TRUE(RunUntil([&] { return d->isDone(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(d->status(), DownloadStatus::Success) << d->error();
  EXPECT_EQ(d->retries(), 1);
  EXPECT_TRUE(Logged("too slow")) << "the retry names why";
  EXPECT_EQ(Saved("crawl"), bytes["crawl"]);
}

// An update's packages: the pool fetches them all without a frame, and the first tick reaps
// them and shows the update every byte.
class PoolUpdate : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    AddText("Table/base", "base", pack::Builtin::Pack);
    Build("1", true);
    Boot();
    for (int i = 0; i < kPackages; ++i)
      AddText("Bench/p" + std::to_string(i), Noise(20000 + static_cast<std::size_t>(i)));
    Build("2", false);
    resources::Versions::ServerResVersion = "2";
  }
  std::shared_ptr<resources::GetDownloadSize> Measure() {
    auto update = resources::Versions::UpdateAsync();
    EXPECT_TRUE(RunUntil([&] { return update->isDone(); }));
    auto size = resources::Versions::GetDownloadSizeAsync(update);
    EXPECT_TRUE(RunUntil([&] { return size->isDone(); }));
    EXPECT_EQ(size->result.size(), static_cast<std::size_t>(kPackages));
    return size;
  }
  static constexpr int kPackages = 12;
};

TEST_F(PoolUpdate, FinishedPackagesAreSeenInTheTickThatReapsThem) {
  Download::SetWorkerCount(Download::MaxDownloads);
  auto size = Measure();
  auto download = resources::Versions::DownloadAsync(size);  // queues every package
  WaitForWorkers();
  for (const auto& entry : size->result)
    EXPECT_EQ(Requests(entry.name), 1) << entry.name << ": fetched without a frame";
  using State = resources::DownloadVersions::UpdateState;
  std::vector<State> seen;
  download->updated.Add([&](resources::DownloadVersions* d) {
    seen.push_back(d->updateState);
    if (d->updateState == State::Down) {
      EXPECT_EQ(d->downloadedBytes, d->totalSize);
      EXPECT_EQ(d->progress, 1.0f);
    }
  });
  RunFrames(1);
  // With the packages in place the later states pass in the same tick, each one reported.
  EXPECT_EQ(seen, (std::vector<State>{State::Down, State::Delete, State::Move}));
  EXPECT_EQ(download->status, resources::OperationStatus::Success) << download->error;
  EXPECT_FALSE(fs::exists(resources::Versions::GetTemporaryDownloadFolder("2")));
  for (const auto& entry : size->result)
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Stored(entry))), entry.length) << entry.name;
}

// The files move into the download folder beside the frames; a move that fails still fails the
// update with its text, and the progress callback sees it.
TEST_F(PoolUpdate, AMoveThatFailsFailsTheUpdateWithItsText) {
  auto size = Measure();
  const fs::path blocked = Stored(size->result.back());
  fs::create_directories(blocked / "in the way");
  auto download = resources::Versions::DownloadAsync(size);
  auto lastSeen = resources::OperationStatus::Idle;
  download->updated.Add([&](resources::DownloadVersions* d) { lastSeen = d->status; });
  ASSERT_TRUE(RunUntil([&] { return download->isDone(); }));
  EXPECT_EQ(download->status, resources::OperationStatus::Failed);
  EXPECT_NE(download->error.find("cannot move"), std::string::npos) << download->error;
  EXPECT_NE(download->error.find(blocked.string()), std::string::npos) << download->error;
  EXPECT_EQ(lastSeen, resources::OperationStatus::Failed) << "the progress panel sees the failure";
}

}  // namespace
}  // namespace resourcestest
