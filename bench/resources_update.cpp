// An update of 200 packages of 256 KiB from the loopback server, against curl fetching the
// same files one after another in the same run (ours / curl, target at most 1.0); the next
// launch's size check over those packages against md5sum hashing them; and MD5 throughput
// against md5sum on the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "platform/packages/Crypto.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Updater.h"
#include "resources/VerifiedFiles.h"
#include "resources/Versions.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPackages = 200;
constexpr std::size_t kPackageBytes = 256 * 1024;

std::string Noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Installed build "1" with one package; the server's "2" has 200 new ones.
struct Content {
  fs::path root = fs::temp_directory_path() / ("wrenhold-bench-" + std::to_string(::getpid()));
  fs::path www = root / "www", serverDir = www / "Android" / "res";
  fs::path builtin = root / "readonly", persistent = root / "persistent", cache = root / "cache";
  pack::BuildResult v2;
  std::unique_ptr<serve::Server> server;
  std::string error;

  bool Make() {
    fs::path src = root / "src";
    for (const fs::path& p : {serverDir, builtin, persistent, cache, src})
      fs::create_directories(p);
    pack::SourceSet sources;
    sources.folder = src;
    auto add = [&](const std::string& path, const std::string& bytes) {
      std::string file = "files/" + path + ".bin";
      fs::create_directories((src / file).parent_path());
      std::ofstream(src / file, std::ios::binary) << bytes;
      sources.packages.push_back({path + ".zip",
                                  1,
                                  pack::Builtin::None,
                                  {},
                                  {{path, packages::AssetType::Text, file, false}}});
    };
    add("Table/base", "base");
    sources.packages.back().builtin = pack::Builtin::Pack;
    if (auto v1 = pack::Build(sources, {"1", serverDir, builtin, {}}); !v1.ok()) {
      error = v1.error;
      return false;
    }
    for (int i = 0; i < kPackages; ++i)
      add("Bench/p" + std::to_string(i), Noise(kPackageBytes, static_cast<std::uint32_t>(i)));
    v2 = pack::Build(sources, {"2", serverDir, {}, {}});
    if (!v2.ok()) {
      error = v2.error;
      return false;
    }
    server = std::make_unique<serve::Server>(serve::ServerOptions{www, false, {}, {}, 0});
    return server->Start(error);
  }
  ~Content() {
    if (server) server->Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Content& content() {
  static Content c;
  static bool made = c.Make();
  if (!made) std::fprintf(stderr, "bench content: %s\n", c.error.c_str());
  return c;
}

// Runs frames until `op` is done; the ticker is the only component.
template <class Op>
bool RunUntilDone(const std::shared_ptr<Op>& op) {
  while (!op->isDone()) {
    engine::FrameLoop::RunFrame();
    std::this_thread::yield();
  }
  return op->status == resources::OperationStatus::Success;
}

// The resource system's boot as a launch runs it, configured for version 2 of the server.
void BootResources(Content& c) {
  engine::StoredSettings::Open((c.persistent / "settings.db").string());
  resources::Updater::Create();
  auto init = resources::Versions::InitializeAsync();
  auto table = resources::Versions::LoadPackTableAsync();
  RunUntilDone(init);
  RunUntilDone(table);
  resources::Versions::ParseParameterList(
      {{"resUrl", c.server->baseUrl()}, {"resourcesUrl", "res"}, {"CDNVersion", "1"}});
  resources::Versions::ServerResVersion = "2";
}

// The content, with the loopback clock and folders the benchmarks run on; null when missing.
Content* Prepare(benchmark::State& state) {
  Content& c = content();
  if (!c.server) {
    state.SkipWithError(c.error.c_str());
    return nullptr;
  }
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::UseRealClock();
  engine::Application::SetFolders(c.persistent.string(), c.cache.string(), c.builtin.string());
  return &c;
}

// One update from scratch: version check, size check, download of the 200 packages.
double OurUpdate(Content& c, benchmark::State& state) {
  std::error_code ec;
  fs::remove_all(c.persistent, ec);
  fs::remove_all(c.cache, ec);
  fs::create_directories(c.persistent);
  fs::create_directories(c.cache);
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
  BootResources(c);

  const auto start = Clock::now();
  auto update = resources::Versions::UpdateAsync();
  bool ok = RunUntilDone(update);
  auto size = ok ? resources::Versions::GetDownloadSizeAsync(update) : nullptr;
  ok = ok && RunUntilDone(size);
  auto download = ok ? resources::Versions::DownloadAsync(size) : nullptr;
  ok = ok && RunUntilDone(download);
  const double seconds = Seconds(start);
  if (!ok || size->result.size() != kPackages)
    state.SkipWithError(("update failed: " + (download ? download->error : update->error)).c_str());
  engine::StoredSettings::Close();
  return seconds;
}

// curl fetching the same files one after another (one process, one connection).
double CurlFetch(Content& c, benchmark::State& state) {
  const fs::path out = c.root / "curl";
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path config = c.root / "curl.config";
  {
    std::ofstream list(config);
    auto line = [&](const std::string& name, const std::string& file) {
      list << "url = \"" << c.server->Url("/Android/res/" + name) << "?v=1\"\n"
           << "output = \"" << (out / file).string() << "\"\n";
    };
    line("Version.json", "Version.json");
    line(c.v2.catalogueFile, c.v2.catalogueFile);
    for (const auto& entry : c.v2.catalogue.assets)
      line(entry.name, std::to_string(&entry - c.v2.catalogue.assets.data()) + ".zip");
  }
  const std::string command = "curl -s -f --config '" + config.string() + "'";
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(start);
  if (rc != 0) state.SkipWithError("curl failed (is it installed?)");
  return seconds;
}

void BM_UpdateOf200PackagesAgainstCurl(benchmark::State& state) {
  Content* prepared = Prepare(state);
  if (!prepared) return;
  Content& c = *prepared;
  double ours = 0, curl = 0;
  for (auto _ : state) {
    const double o = OurUpdate(c, state);
    const double k = CurlFetch(c, state);
    ours += o;
    curl += k;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1000;
  state.counters["curl_ms"] = curl / n * 1000;
  state.counters["ours/curl"] = curl > 0 ? ours / curl : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPackages *
                          static_cast<std::int64_t>(kPackageBytes));
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_UpdateOf200PackagesAgainstCurl)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The next launch's size check after that update, nothing to fetch: every stored package is
// checked, by hash on the first launch that sees it (cold) and by its remembered size and
// times afterwards (warm), against md5sum hashing the same files (what a check by hash costs).
double RelaunchSizeCheck(Content& c, bool cold, benchmark::State& state) {
  if (cold) fs::remove(c.cache / resources::VerifiedFiles::kStoreName);
  resources::Versions::Reset();
  BootResources(c);
  auto update = resources::Versions::UpdateAsync();
  bool ok = RunUntilDone(update);
  const auto start = Clock::now();
  auto size = ok ? resources::Versions::GetDownloadSizeAsync(update) : nullptr;
  ok = ok && RunUntilDone(size);
  const double seconds = Seconds(start);
  if (!ok || !size->result.empty()) state.SkipWithError("the relaunch found something to fetch");
  update->Dispose();
  engine::StoredSettings::Close();
  return seconds;
}

void BM_RelaunchSizeCheckAgainstMd5sum(benchmark::State& state) {
  Content* prepared = Prepare(state);
  if (!prepared) return;
  Content& c = *prepared;
  OurUpdate(c, state);
  {
    engine::StoredSettings::Open((c.persistent / "settings.db").string());
    auto update = resources::Versions::UpdateAsync();
    if (!RunUntilDone(update) || !update->Override()) state.SkipWithError("no version 2");
    engine::StoredSettings::Close();
  }
  std::string files;
  for (const auto& entry : c.v2.catalogue.assets)
    if (entry.name.starts_with("Bench/"))  // the downloaded ones; the base is in "cmp.pack"
      files += " '" + (c.persistent / packages::StoredName(entry.name, entry.md5)).string() + "'";
  double warm = 0, cold = 0, md5sum = 0;
  for (auto _ : state) {
    cold += RelaunchSizeCheck(c, true, state);
    const double w = RelaunchSizeCheck(c, false, state);
    warm += w;
    const auto start = Clock::now();
    const int rc = std::system(("md5sum" + files + " > /dev/null").c_str());
    md5sum += Seconds(start);
    if (rc != 0) state.SkipWithError("md5sum failed");
    state.SetIterationTime(w);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["warm_ms"] = warm / n * 1000;
  state.counters["cold_ms"] = cold / n * 1000;
  state.counters["md5sum_ms"] = md5sum / n * 1000;
  state.counters["warm/md5sum"] = md5sum > 0 ? warm / md5sum : 0;
  state.counters["cold/md5sum"] = md5sum > 0 ? cold / md5sum : 0;
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_RelaunchSizeCheckAgainstMd5sum)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Md5AgainstMd5sum(benchmark::State& state) {
  const std::string bytes = Noise(64 << 20, 7);
  const fs::path file = fs::temp_directory_path() / ("wrenhold-md5-" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << bytes;
  double ours = 0, md5sum = 0;
  std::string digest;
  for (auto _ : state) {
    auto start = Clock::now();
    digest = packages::Md5Hex(bytes);
    ours += Seconds(start);
    benchmark::DoNotOptimize(digest);
    start = Clock::now();
    const int rc = std::system(("md5sum '" + file.string() + "' > /dev/null").c_str());
    md5sum += Seconds(start);
    if (rc != 0) state.SkipWithError("md5sum failed");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_MBps"] = bytes.size() / (ours / n) / 1e6;
  state.counters["md5sum_MBps"] = bytes.size() / (md5sum / n) / 1e6;
  state.counters["ours/md5sum_time"] = md5sum > 0 ? ours / md5sum : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_Md5AgainstMd5sum)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
