// The player's update road at its own frame pacing, against curl on the same files from the
// same server in the same run. Installed build "1" holds one package; the server's version
// "n<N>" adds N packages of 256 KiB. One iteration runs, as a routine started in a frame's
// routine step (where the start module's configuration check starts its version check), what
// the start module's routines do: Versions::UpdateAsync, then GetDownloadSizeAsync, then
// DownloadAsync, each waited for only when it has not finished at once. The Updater ticks in
// paced frames: the engine's frame, then a fixed main-thread cost counted from the frame's start
// (the start-up screen's own work), then the wait for the next frame. The time runs from the
// routine's start to the routine step that sees the download done. References: one
// `curl --config` fetching the version file, the catalogue and the N packages one after another,
// and `xargs -P8 curl`, one file per curl.
// Arguments: packages, frames per second, main-thread milliseconds per frame. Counters:
// ours/curl, ours/xargs (goals: at most 0.6 and 1.0 for 200 packages at 45 fps, and the same
// time at 10 and 60 fps), ms_per_package; frames, the frame starts the update waited for, and
// frame_wait_ms, those frames times the frame period (the share of the time that is frame
// waits); tick_max_ms, the longest the engine's own frame took while the update ran (the
// ticker's share), beside idle_tick_max_ms of the same frames before it started.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "CurlReference.h"
#include "UpdateContent.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "resources/Versions.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::Fetch;
using benchsupport::kPackageBytes;
using benchsupport::SecondsSince;
using benchsupport::UpdateContent;
using Clock = std::chrono::steady_clock;

const std::vector<int> kServedCounts{10, 100, 200, 1000};
constexpr int kIdleFrames = 10;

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
  benchsupport::RoadRun road;
  double idleTickMax = 0;
};

// A fresh install of build "1", booted, some idle frames; then the timed update to "n<packages>",
// all at `fps`.
Run OurUpdate(UpdateContent& c, int packages, int fps, std::chrono::microseconds cost) {
  Run run;
  const int previousRate = engine::Application::targetFrameRate();
  engine::Application::SetTargetFrameRate(fps);
  benchsupport::FreshInstall(c, packages);
  for (int i = 0; i < kIdleFrames; ++i)
    run.idleTickMax = std::max(run.idleTickMax, PacedFrame(cost));
  run.road = benchsupport::RunUpdateRoad(packages, [cost] { return PacedFrame(cost); });
  engine::StoredSettings::Close();
  engine::Application::SetTargetFrameRate(previousRate);
  return run;
}

// The same files as the update: version file, catalogue, packages.
std::vector<Fetch> UpdateFiles(const UpdateContent& c, int packages, const fs::path& out) {
  const std::string base = c.server->Url("/Android/res/");
  const std::string query = "?v=1";  // the update's CDN version
  const UpdateContent::Served& served = c.catalogues.at(packages);
  std::vector<Fetch> files{
      {base + std::string(packages::kVersionFileName) + query, out / "Version.json"},
      {base + served.file + query, out / "catalogue.json"}};
  for (std::size_t i = 0; i < served.catalogue.assets.size(); ++i)
    if (served.catalogue.assets[i].name != "Table/base.zip")
      files.push_back(
          {base + served.catalogue.assets[i].name + query, out / (std::to_string(i) + ".zip")});
  return files;
}

void UpdateAtPlayerPacing(benchmark::State& state) {
  const benchsupport::PreparedContent prepared(state, "up", kServedCounts);
  if (!prepared) return;
  UpdateContent& c = *prepared;
  const int packages = static_cast<int>(state.range(0));
  const int fps = static_cast<int>(state.range(1));
  const std::chrono::microseconds cost(state.range(2) * 1000);
  const fs::path out = c.root / "curl";
  benchsupport::AgainstCurl sums;
  double tickMax = 0, idleTickMax = 0, frames = 0;
  for (auto _ : state) {
    const Run run = OurUpdate(c, packages, fps, cost);
    if (!run.road.error.empty()) return state.SkipWithError(run.road.error.c_str());
    benchsupport::FreshFolder(out);
    const double k = benchsupport::CurlSequential(UpdateFiles(c, packages, out), c.root);
    benchsupport::FreshFolder(out);
    const double x = benchsupport::CurlParallel(UpdateFiles(c, packages, out), c.root);
    if (k < 0 || x < 0) return state.SkipWithError("curl failed (is it installed?)");
    sums.ours += run.road.seconds;
    frames += static_cast<double>(run.road.frames);
    sums.curl += k;
    sums.xargs += x;
    tickMax = std::max(tickMax, run.road.frameMax);
    idleTickMax = std::max(idleTickMax, run.idleTickMax);
    state.SetIterationTime(run.road.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  sums.Report(state);
  state.counters["ms_per_package"] = sums.ours / n * 1000 / packages;
  state.counters["frames"] = frames / n;
  state.counters["frame_wait_ms"] = frames / n * 1000 / fps;
  state.counters["tick_max_ms"] = tickMax * 1000;
  state.counters["idle_tick_max_ms"] = idleTickMax * 1000;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * packages *
                          static_cast<std::int64_t>(kPackageBytes));
}
// The player's pacing (45 fps, 15 ms of screen work a frame) for each size, then 200 and 1000
// packages at 10 fps with the software renderer's 80 ms start-up frames and at 60 fps with 10 ms
// ones: beside the network's time, an update waits for two frames at most.
BENCHMARK(UpdateAtPlayerPacing)
    ->ArgNames({"packages", "fps", "frame_ms"})
    ->Args({10, 45, 15})
    ->Args({100, 45, 15})
    ->Args({200, 45, 15})
    ->Args({1000, 45, 15})
    ->Args({200, 10, 80})
    ->Args({200, 60, 10})
    ->Args({1000, 10, 80})
    ->Args({1000, 60, 10})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
