// The player's update road at its own frame pacing, against curl on the same files from the
// same server in the same run. Installed build "1" holds one package; the server's version
// "n<N>" adds N packages of 256 KiB. One iteration runs Versions::UpdateAsync, then
// GetDownloadSizeAsync, then DownloadAsync, each started in the frame after the previous one
// ended (as the start module's routine does), with the Updater ticking in paced frames that also
// spend a fixed main-thread cost (the start-up screen's own work). References: one
// `curl --config` fetching the version file, the catalogue and the N packages one after another,
// and `xargs -P8 curl`, one file per curl.
// Arguments: packages, frames per second, main-thread milliseconds per frame. Counters:
// ours/curl, ours/xargs (goals: at most 0.6 and 1.0 for 200 packages at 45 fps), ms_per_package,
// and tick_max_ms: the longest the engine's own frame took while the update ran (the ticker's
// share), beside idle_tick_max_ms of the same frames before it started.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "CurlReference.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Updater.h"
#include "resources/Versions.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::Fetch;
using benchsupport::SecondsSince;
using Clock = std::chrono::steady_clock;

constexpr int kMostPackages = 1000;
constexpr std::size_t kPackageBytes = 256 * 1024;
constexpr int kIdleFrames = 10;

std::string VersionFor(int packages) {
  return "n" + std::to_string(packages);
}

// Version "1" installed; the packages packed once as the largest version, the smaller versions
// served by catalogues that list the first N of them.
struct Content {
  fs::path root = fs::temp_directory_path() / ("wrenhold-bench-up-" + std::to_string(::getpid()));
  fs::path www = root / "www", serverDir = www / "Android" / "res";
  fs::path builtin = root / "readonly", persistent = root / "persistent", cache = root / "cache";
  pack::BuildResult all;
  std::unique_ptr<serve::Server> server;
  std::string error;

  bool Make() {
    const fs::path src = root / "src";
    for (const fs::path& p : {serverDir, builtin, persistent, cache, src})
      fs::create_directories(p);
    pack::SourceSet sources;
    sources.folder = src;
    auto add = [&](const std::string& path, const std::string& bytes) {
      const std::string file = "files/" + path + ".bin";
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
    for (int i = 0; i < kMostPackages; ++i)
      add("Bench/p" + std::to_string(i),
          benchsupport::Noise(kPackageBytes, static_cast<std::uint32_t>(i)));
    all = pack::Build(sources, {VersionFor(kMostPackages), serverDir, {}, {}});
    if (!all.ok()) {
      error = all.error;
      return false;
    }
    catalogues[kMostPackages] = {all.catalogueFile, all.catalogue};
    for (int n : {10, 100, 200})
      if (!AddSubset(n)) return false;
    serve::ServerOptions options{www};
    options.keepAlive = true;
    server = std::make_unique<serve::Server>(options);
    return server->Start(error);
  }

  // The catalogue of the base package and the first `n` bench packages, as version "n<n>".
  bool AddSubset(int n) {
    packages::Catalogue subset = all.catalogue;
    std::erase_if(subset.assets, [&](const auto& e) {
      return e.name.rfind("Bench/p", 0) == 0 && std::stoi(e.name.substr(7)) >= n;
    });
    const std::string json = packages::ToJson(subset);
    const std::string file = packages::CatalogueFileName(packages::Md5Hex(json));
    std::ofstream(serverDir / file, std::ios::binary) << json;
    std::ifstream in(serverDir / packages::kVersionFileName, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto versions = packages::ParseVersionFile(text, "bench");
    if (!versions.ok()) {
      error = versions.error;
      return false;
    }
    versions.value.versions.push_back({VersionFor(n), file});
    std::ofstream(serverDir / packages::kVersionFileName, std::ios::binary)
        << packages::ToJson(versions.value);
    catalogues[n] = {file, std::move(subset)};
    return true;
  }

  struct Served {
    std::string file;
    packages::Catalogue catalogue;
  };
  std::map<int, Served> catalogues;

  ~Content() {
    resources::Download::ClearAll();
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

// One paced frame of the player: the engine's frame (the ticker in it), the screen's own cost
// spent on the main thread, then the wait for the next frame. Returns the engine's share.
double PacedFrame(std::chrono::microseconds cost) {
  const auto start = Clock::now();
  engine::FrameLoop::RunFrame();
  const double tick = SecondsSince(start);
  while (Clock::now() - start < cost) {
  }
  engine::FrameLoop::WaitForNextFrame();
  return tick;
}

struct Run {
  double seconds = 0;
  double tickMax = 0, idleTickMax = 0;
  std::string error;
};

// A fresh install of build "1", booted; then the timed update to version "n<packages>".
Run OurUpdate(Content& c, int packages, std::chrono::microseconds cost) {
  Run run;
  for (const fs::path& p : {c.persistent, c.cache}) benchsupport::FreshFolder(p);
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
  engine::StoredSettings::Open((c.persistent / "settings.db").string());
  resources::Updater::Create();
  auto init = resources::Versions::InitializeAsync();
  auto table = resources::Versions::LoadPackTableAsync();
  while (!init->isDone() || !table->isDone()) engine::FrameLoop::RunFrame();
  resources::Versions::ParseParameterList(
      {{"resUrl", c.server->baseUrl()}, {"resourcesUrl", "res"}, {"CDNVersion", "1"}});
  resources::Versions::ServerResVersion = VersionFor(packages);
  for (int i = 0; i < kIdleFrames; ++i)
    run.idleTickMax = std::max(run.idleTickMax, PacedFrame(cost));

  const auto start = Clock::now();
  auto waitFor = [&](const auto& op) {
    while (!op->isDone()) run.tickMax = std::max(run.tickMax, PacedFrame(cost));
    return op->status == resources::OperationStatus::Success;
  };
  auto update = resources::Versions::UpdateAsync();
  bool ok = waitFor(update);
  auto size = ok ? resources::Versions::GetDownloadSizeAsync(update) : nullptr;
  ok = ok && waitFor(size);
  auto download = ok ? resources::Versions::DownloadAsync(size) : nullptr;
  ok = ok && waitFor(download);
  run.seconds = SecondsSince(start);
  if (!ok || size->result.size() != static_cast<std::size_t>(packages))
    run.error = "update failed: " + (download ? download->error : update->error);
  engine::StoredSettings::Close();
  return run;
}

// The same files as the update: version file, catalogue, packages.
std::vector<Fetch> UpdateFiles(const Content& c, int packages, const fs::path& out) {
  const std::string base = c.server->Url("/Android/res/");
  const std::string query = "?v=1";  // the update's CDN version
  const Content::Served& served = c.catalogues.at(packages);
  std::vector<Fetch> files{
      {base + std::string(packages::kVersionFileName) + query, out / "Version.json"},
      {base + served.file + query, out / "catalogue.json"}};
  for (std::size_t i = 0; i < served.catalogue.assets.size(); ++i)
    if (served.catalogue.assets[i].name != "Table/base.zip")
      files.push_back({base + served.catalogue.assets[i].name + query,
                       out / (std::to_string(i) + ".zip")});
  return files;
}

void UpdateAtPlayerPacing(benchmark::State& state) {
  Content& c = content();
  if (!c.server) return state.SkipWithError(c.error.c_str());
  const int packages = static_cast<int>(state.range(0));
  const int fps = static_cast<int>(state.range(1));
  const std::chrono::microseconds cost(state.range(2) * 1000);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::UseRealClock();
  engine::Application::SetFolders(c.persistent.string(), c.cache.string(), c.builtin.string());
  const int previousRate = engine::Application::targetFrameRate();
  engine::Application::SetTargetFrameRate(fps);
  const fs::path out = c.root / "curl";
  double ours = 0, curl = 0, xargs = 0, tickMax = 0, idleTickMax = 0;
  for (auto _ : state) {
    const Run run = OurUpdate(c, packages, cost);
    if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
    benchsupport::FreshFolder(out);
    const double k = benchsupport::CurlSequential(UpdateFiles(c, packages, out), c.root);
    benchsupport::FreshFolder(out);
    const double x = benchsupport::CurlParallel(UpdateFiles(c, packages, out), c.root);
    if (k < 0 || x < 0) return state.SkipWithError("curl failed (is it installed?)");
    ours += run.seconds;
    curl += k;
    xargs += x;
    tickMax = std::max(tickMax, run.tickMax);
    idleTickMax = std::max(idleTickMax, run.idleTickMax);
    state.SetIterationTime(run.seconds);
  }
  engine::Application::SetTargetFrameRate(previousRate);
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1000;
  state.counters["curl_ms"] = curl / n * 1000;
  state.counters["xargs_ms"] = xargs / n * 1000;
  state.counters["ours/curl"] = ours / curl;
  state.counters["ours/xargs"] = ours / xargs;
  state.counters["ms_per_package"] = ours / n * 1000 / packages;
  state.counters["tick_max_ms"] = tickMax * 1000;
  state.counters["idle_tick_max_ms"] = idleTickMax * 1000;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * packages *
                          static_cast<std::int64_t>(kPackageBytes));
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
}
// The player's pacing (45 fps, 15 ms of screen work a frame) for each size, then 200 packages at
// 10 fps with the software renderer's 80 ms start-up frames and at 60 fps with 10 ms ones.
BENCHMARK(UpdateAtPlayerPacing)
    ->ArgNames({"packages", "fps", "frame_ms"})
    ->Args({10, 45, 15})
    ->Args({100, 45, 15})
    ->Args({200, 45, 15})
    ->Args({1000, 45, 15})
    ->Args({200, 10, 80})
    ->Args({200, 60, 10})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
