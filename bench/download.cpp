// The downloader and the content server against plain references on the same files:
//   ServeAgainstSendfile: `curl --config` fetching 200 files of 256 KiB from wrenhold-serve and
//     from a minimal keep-alive sendfile server; "serve/sendfile" near 1 means the server is
//     not what the other figures measure.
//   PoolAgainstCurl/workers:N: the resource downloader's pool of N workers (length and MD5
//     checked, renamed into place) on the same files, its ticker polled every millisecond,
//     against sequential `curl --config` and `xargs -P8 curl`; "ours/curl" and "ours/xargs".
//   Md5_50MiB: MD5 of 50 MiB in memory against `md5sum` on the same file; "ours/md5sum".

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CurlReference.h"
#include "SendfileServer.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "tools/serve/Server.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::Fetch;
using benchsupport::SecondsSince;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 256 * 1024;

// The served folder and both servers, made once for the whole run.
struct Content {
  fs::path root = fs::temp_directory_path() / ("wrenhold-bench-dl-" + std::to_string(::getpid()));
  std::vector<std::string> md5;
  serve::Server serve{[this] {
    serve::ServerOptions options{root / "www"};
    options.keepAlive = true;
    return options;
  }()};
  benchsupport::SendfileServer sendfile{root / "www"};
  std::string error;
  bool ok = false;

  Content() {
    fs::create_directories(root / "www");
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes = benchsupport::Noise(kFileSize, static_cast<std::uint32_t>(i));
      std::ofstream(root / "www" / Name(i), std::ios::binary) << bytes;
      md5.push_back(packages::Md5Hex(bytes));
    }
    ok = serve.Start(error) && (sendfile.Start() || (error = "sendfile server", false));
  }
  ~Content() {
    resources::Download::ClearAll();
    serve.Stop();
    sendfile.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::string Name(int i) { return "p" + std::to_string(i) + ".zip"; }

  template <class Server>
  std::vector<Fetch> Files(const Server& server, const fs::path& out) const {
    std::vector<Fetch> files;
    for (int i = 0; i < kFiles; ++i) files.push_back({server.Url("/" + Name(i)), out / Name(i)});
    return files;
  }
};

Content& content() {
  static Content c;
  return c;
}

void ServeAgainstSendfile(benchmark::State& state) {
  Content& c = content();
  if (!c.ok) return state.SkipWithError(c.error.c_str());
  const fs::path out = c.root / "out";
  double served = 0, reference = 0;
  for (auto _ : state) {
    benchsupport::FreshFolder(out);
    const double s = benchsupport::CurlSequential(c.Files(c.serve, out), c.root);
    benchsupport::FreshFolder(out);
    const double r = benchsupport::CurlSequential(c.Files(c.sendfile, out), c.root);
    if (s < 0 || r < 0) return state.SkipWithError("curl failed (is it installed?)");
    served += s;
    reference += r;
    state.SetIterationTime(s);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["serve_ms"] = served / n * 1000;
  state.counters["sendfile_ms"] = reference / n * 1000;
  state.counters["serve/sendfile"] = served / reference;
}
BENCHMARK(ServeAgainstSendfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// All files through resources::Download; true when each arrived whole and verified.
bool PoolFetch(Content& c, const fs::path& out) {
  std::vector<std::shared_ptr<resources::Download>> all;
  for (int i = 0; i < kFiles; ++i)
    all.push_back(resources::Download::DownloadAsync({c.serve.Url("/" + Content::Name(i)),
                                                      (out / Content::Name(i)).string(), c.md5[i],
                                                      static_cast<std::int64_t>(kFileSize)}));
  for (;;) {
    resources::Download::UpdateAll();
    bool done = true;
    for (auto& d : all) done = done && d->isDone();
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& d : all)
    if (d->status() != resources::DownloadStatus::Success) return false;
  return true;
}

void PoolAgainstCurl(benchmark::State& state) {
  Content& c = content();
  if (!c.ok) return state.SkipWithError(c.error.c_str());
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::UseRealClock();
  resources::Download::ClearAll();  // the pool starts again with this many workers
  resources::Download::SetWorkerCount(static_cast<int>(state.range(0)));
  const fs::path out = c.root / "out";
  benchsupport::AgainstCurl sums;
  for (auto _ : state) {
    benchsupport::FreshFolder(out);
    const auto start = Clock::now();
    const bool ok = PoolFetch(c, out);
    const double o = SecondsSince(start);
    benchsupport::FreshFolder(out);
    const double k = benchsupport::CurlSequential(c.Files(c.serve, out), c.root);
    benchsupport::FreshFolder(out);
    const double x = benchsupport::CurlParallel(c.Files(c.serve, out), c.root);
    if (!ok) return state.SkipWithError("a download failed");
    if (k < 0 || x < 0) return state.SkipWithError("curl failed (is it installed?)");
    sums.ours += o;
    sums.curl += k;
    sums.xargs += x;
    state.SetIterationTime(o);
  }
  sums.Report(state);
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(PoolAgainstCurl)
    ->ArgName("workers")
    ->Arg(2)
    ->Arg(4)
    ->Arg(resources::Download::kDefaultWorkers)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void Md5_50MiB(benchmark::State& state) {
  const std::size_t size = 50u << 20;
  const std::string bytes = benchsupport::Noise(size, 7);
  const fs::path file = content().root / "md5.bin";
  std::ofstream(file, std::ios::binary) << bytes;
  double ours = 0, tool = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(packages::Md5Hex(bytes));
    const double s = SecondsSince(start);
    state.SetIterationTime(s);
    ours += s;
    const double t = benchsupport::TimeCommand("md5sum '" + file.string() + "' > /dev/null");
    if (t < 0) return state.SkipWithError("md5sum failed");
    tool += t;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.counters["ours/md5sum"] = ours / tool;
}
BENCHMARK(Md5_50MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
