#pragma once

// The loopback content of the update benchmarks and the update road the start module runs on it.
// Installed build "1" holds one package, built into the read-only folder; the server offers
// version "n<N>" for each count asked for, a catalogue listing that package and the first N
// bench packages of 256 KiB (all packed once, as the largest version), from a keep-alive server.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CurlReference.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Updater.h"
#include "resources/Versions.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

namespace benchsupport {

constexpr std::size_t kPackageBytes = 256 * 1024;

inline std::string VersionFor(int packages) {
  return "n" + std::to_string(packages);
}

struct UpdateContent {
  // `name` keeps the temporary folders of two benchmarks apart; `counts` are the versions served.
  UpdateContent(const std::string& name, std::vector<int> counts)
      : root(fs::temp_directory_path() /
             ("wrenhold-bench-" + name + "-" + std::to_string(::getpid()))),
        counts(std::move(counts)) {}
  UpdateContent(const UpdateContent&) = delete;
  UpdateContent& operator=(const UpdateContent&) = delete;

  fs::path root;
  std::vector<int> counts;
  fs::path www = root / "www", serverDir = www / "Android" / "res";
  fs::path builtin = root / "readonly", persistent = root / "persistent", cache = root / "cache";
  struct Served {
    std::string file;
    packages::Catalogue catalogue;
  };
  std::map<int, Served> catalogues;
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
    const int most = *std::max_element(counts.begin(), counts.end());
    for (int i = 0; i < most; ++i)
      add("Bench/p" + std::to_string(i), Noise(kPackageBytes, static_cast<std::uint32_t>(i)));
    all = pack::Build(sources, {VersionFor(most), serverDir, {}, {}});
    if (!all.ok()) {
      error = all.error;
      return false;
    }
    catalogues[most] = {all.catalogueFile, all.catalogue};
    for (int n : counts)
      if (n != most && !AddSubset(n)) return false;
    serve::ServerOptions options{www};
    options.keepAlive = true;
    server = std::make_unique<serve::Server>(options);
    return server->Start(error);
  }

  ~UpdateContent() {
    // Closes the downloader's kept connections, so that the server does not wait them out.
    resources::Download::ClearAll();
    if (server) server->Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

 private:
  pack::BuildResult all;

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
};

// A benchmark's hold on the content, made once per process, with the real clock, the benchmark's
// folders and a quiet log; empty (and the benchmark skipped) when it cannot be made. Every
// benchmark of a program must ask for the same `name` and `counts`. However the benchmark ends,
// the resource system and the world are put back when the hold goes.
class PreparedContent {
 public:
  PreparedContent(benchmark::State& state, const std::string& name,
                  const std::vector<int>& counts) {
    static UpdateContent c(name, counts);
    static const bool made = c.Make();
    if (!made) {
      std::fprintf(stderr, "bench content: %s\n", c.error.c_str());
      state.SkipWithError(c.error.c_str());
      return;
    }
    engine::EngineLog::SetConsole(false);
    engine::FrameLoop::UseRealClock();
    engine::Application::SetFolders(c.persistent.string(), c.cache.string(), c.builtin.string());
    content_ = &c;
  }
  ~PreparedContent() {
    resources::Versions::Reset();
    engine::FrameLoop::ResetWorld();
  }
  PreparedContent(const PreparedContent&) = delete;
  PreparedContent& operator=(const PreparedContent&) = delete;

  explicit operator bool() const { return content_ != nullptr; }
  UpdateContent& operator*() const { return *content_; }

 private:
  UpdateContent* content_ = nullptr;
};

// Runs frames until `op` is done.
template <class Op>
bool RunFramesUntilDone(const std::shared_ptr<Op>& op) {
  while (!op->isDone()) engine::FrameLoop::RunFrame();
  return op->status == resources::OperationStatus::Success;
}

// The resource system's boot as a launch runs it, configured for the server's version
// "n<packages>". The caller resets the resource system before and closes the stored settings
// when the launch is over.
inline void BootResources(UpdateContent& c, int packages) {
  engine::StoredSettings::Open((c.persistent / "settings.db").string());
  resources::Updater::Create();
  auto init = resources::Versions::InitializeAsync();
  auto table = resources::Versions::LoadPackTableAsync();
  RunFramesUntilDone(init);
  RunFramesUntilDone(table);
  resources::Versions::ParseParameterList(
      {{"resUrl", c.server->baseUrl()}, {"resourcesUrl", "res"}, {"CDNVersion", "1"}});
  resources::Versions::ServerResVersion = VersionFor(packages);
}

// A fresh install of build "1" in an empty world, booted.
inline void FreshInstall(UpdateContent& c, int packages) {
  for (const fs::path& p : {c.persistent, c.cache}) FreshFolder(p);
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
  BootResources(c, packages);
}

// One run of the update road, from the routine's start to the moment it sees the download done.
struct RoadRun {
  double seconds = 0;
  // Frames begun after the one the road started in, up to the one it ended in.
  long frames = 0;
  // The most a frame step returned while the road ran.
  double frameMax = 0;
  std::string error;
};

namespace detail {

struct RoadHost : engine::Component {};

struct Road {
  int packages = 0;
  bool over = false;
  std::chrono::steady_clock::time_point start, end;
  long startFrame = 0, endFrame = 0;
  std::string error;
};

// What the start module's version check and download routines do with the operations, chained.
// An operation that finished in the call that started it is not waited for (a wait always lasts
// until the next frame).
inline engine::Routine UpdateRoad(std::shared_ptr<Road> road) {
  using resources::OperationStatus;
  road->start = std::chrono::steady_clock::now();
  road->startFrame = engine::Time::frameCount();
  auto update = resources::Versions::UpdateAsync();
  if (!update->isDone()) co_await engine::WaitDone(update);
  std::shared_ptr<resources::DownloadVersions> download;
  if (update->status == OperationStatus::Success) {
    auto size = resources::Versions::GetDownloadSizeAsync(update);
    if (!size->isDone()) co_await engine::WaitDone(size);
    if (size->result.size() == static_cast<std::size_t>(road->packages)) {
      download = resources::Versions::DownloadAsync(size);
      if (!download->isDone()) co_await engine::WaitDone(download);
    } else {
      road->error = "the size check found " + std::to_string(size->result.size()) +
                    " packages to fetch, not " + std::to_string(road->packages) + ": " +
                    size->error;
    }
  }
  road->end = std::chrono::steady_clock::now();
  road->endFrame = engine::Time::frameCount();
  if (road->error.empty() && (!download || download->status != OperationStatus::Success))
    road->error = "update failed: " + (download ? download->error : update->error);
  update->Dispose();
  road->over = true;
}

// The configuration's answer is handled in a frame's routine step, which starts the check.
inline engine::Routine AfterConfiguration(engine::Component* host, std::shared_ptr<Road> road) {
  co_await engine::NextFrame();
  host->StartRoutine(UpdateRoad(std::move(road)));
}

}  // namespace detail

// Runs the update road to the booted server version, `frame` driving the frames; `frame`
// returns a figure of its frame, of which the run keeps the largest. Gives up after
// `limitSeconds`.
inline RoadRun RunUpdateRoad(int packages, const std::function<double()>& frame,
                             double limitSeconds = 600) {
  auto road = std::make_shared<detail::Road>();
  road->packages = packages;
  auto* host = engine::SceneObject::Create("UpdateRoad")->AddComponent<detail::RoadHost>();
  host->StartRoutine(detail::AfterConfiguration(host, road));
  RoadRun run;
  const auto since = std::chrono::steady_clock::now();
  while (!road->over && SecondsSince(since) < limitSeconds)
    run.frameMax = std::max(run.frameMax, frame());
  engine::Object::Destroy(host->sceneObject());
  if (!road->over) {
    run.error = "the update did not end within " + std::to_string(limitSeconds) + " s";
    return run;
  }
  run.seconds = std::chrono::duration<double>(road->end - road->start).count();
  run.frames = road->endFrame - road->startFrame;
  run.error = road->error;
  return run;
}

}  // namespace benchsupport
