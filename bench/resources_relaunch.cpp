// The next launch's size check over 200 stored packages of 256 KiB, installed by a real update
// from the loopback server, against md5sum hashing the same files in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "UpdateContent.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/VerifiedFiles.h"
#include "resources/Versions.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::RunFramesUntilDone;
using benchsupport::SecondsSince;
using benchsupport::UpdateContent;
using Clock = std::chrono::steady_clock;

constexpr int kPackages = 200;

// The update from a fresh install, its frames run back to back, made local as the start module
// does once the download succeeded.
bool InstallUpdate(UpdateContent& c, benchmark::State& state) {
  benchsupport::FreshInstall(c, kPackages);
  const benchsupport::RoadRun road = benchsupport::RunUpdateRoad(kPackages, [] {
    engine::FrameLoop::RunFrame();
    return 0.0;
  });
  bool ok = road.error.empty();
  if (ok) {
    auto update = resources::Versions::UpdateAsync();
    ok = RunFramesUntilDone(update) && update->Override();
  }
  engine::StoredSettings::Close();
  if (!ok)
    state.SkipWithError(
        ("no local version " + benchsupport::VersionFor(kPackages) + ": " + road.error).c_str());
  return ok;
}

// The next launch's size check after that update, nothing to fetch: every stored package is
// checked, by hash on the first launch that sees it (cold) and by its remembered size and
// times afterwards (warm), against md5sum hashing the same files (what a check by hash costs).
double RelaunchSizeCheck(UpdateContent& c, bool cold, benchmark::State& state) {
  if (cold) fs::remove(c.cache / resources::VerifiedFiles::kStoreName);
  resources::Versions::Reset();
  benchsupport::BootResources(c, kPackages);
  auto update = resources::Versions::UpdateAsync();
  bool ok = RunFramesUntilDone(update);
  const auto start = Clock::now();
  auto size = ok ? resources::Versions::GetDownloadSizeAsync(update) : nullptr;
  ok = ok && RunFramesUntilDone(size);
  const double seconds = SecondsSince(start);
  if (!ok || !size->result.empty()) state.SkipWithError("the relaunch found something to fetch");
  update->Dispose();
  engine::StoredSettings::Close();
  return seconds;
}

void BM_RelaunchSizeCheckAgainstMd5sum(benchmark::State& state) {
  const benchsupport::PreparedContent prepared(state, "relaunch", {kPackages});
  if (!prepared || !InstallUpdate(*prepared, state)) return;
  UpdateContent& c = *prepared;
  std::string files;
  for (const auto& entry : c.catalogues.at(kPackages).catalogue.assets)
    if (entry.name.starts_with("Bench/"))  // the downloaded ones; the base is in "cmp.pack"
      files += " '" + (c.persistent / packages::StoredName(entry.name, entry.md5)).string() + "'";
  double warm = 0, cold = 0, md5sum = 0;
  for (auto _ : state) {
    cold += RelaunchSizeCheck(c, true, state);
    const double w = RelaunchSizeCheck(c, false, state);
    warm += w;
    const auto start = Clock::now();
    const int rc = std::system(("md5sum" + files + " > /dev/null").c_str());
    md5sum += SecondsSince(start);
    if (rc != 0) state.SkipWithError("md5sum failed");
    state.SetIterationTime(w);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["warm_ms"] = warm / n * 1000;
  state.counters["cold_ms"] = cold / n * 1000;
  state.counters["md5sum_ms"] = md5sum / n * 1000;
  state.counters["warm/md5sum"] = md5sum > 0 ? warm / md5sum : 0;
  state.counters["cold/md5sum"] = md5sum > 0 ? cold / md5sum : 0;
}
BENCHMARK(BM_RelaunchSizeCheckAgainstMd5sum)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
