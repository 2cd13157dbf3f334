// Download client and MD5 against the command-line tools on the same bytes:
//   Download200x256KiB: 200 files of 256 KiB from the loopback server on two worker threads,
//     each MD5-checked, against `curl` fetching the same files one after another;
//     counter "ours_per_curl" is our time / curl's (target: at most 1.0).
//   Md5_50MiB: MD5 of 50 MiB in memory against `md5sum` on the same file; "ours_per_md5sum".

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/DownloadClient.h"
#include "platform/packages/Crypto.h"
#include "tools/serve/Server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 256 * 1024;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The served folder, made once for the whole run.
struct Content {
  fs::path root;
  std::vector<std::string> md5;
  Content() {
    root = fs::temp_directory_path() / ("wrenhold-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "www");
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes = RandomBytes(kFileSize, static_cast<unsigned>(i));
      std::ofstream(root / "www" / ("p" + std::to_string(i) + ".zip"), std::ios::binary) << bytes;
      md5.push_back(packages::Md5Hex(bytes));
    }
  }
  ~Content() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Content& content() {
  static Content c;
  return c;
}

// Two workers take the next file until none is left, as the resource system's downloader does.
bool DownloadAll(const serve::Server& server, const fs::path& out) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    http::DownloadClient client;
    for (int i = next++; i < kFiles; i = next++) {
      std::string name = "p" + std::to_string(i) + ".zip";
      if (!client.Download(server.Url(name), (out / name).string()) ||
          client.md5() != content().md5[i])
        failed = true;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  return !failed;
}

double CurlSeconds(const serve::Server& server, const fs::path& out) {
  std::string command = "curl -sf";
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "p" + std::to_string(i) + ".zip";
    command += " -o " + (out / name).string() + " " + server.Url(name);
  }
  auto start = Clock::now();
  int rc = std::system(command.c_str());
  double s = Seconds(Clock::now() - start);
  return rc == 0 ? s : -1;
}

void Download200x256KiB(benchmark::State& state) {
  serve::ServerOptions options;
  options.root = content().root / "www";
  options.keepAlive = true;
  serve::Server server(options);
  std::string error;
  if (!server.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double ours = 0, curl = 0;
  for (auto _ : state) {
    fs::path out = content().root / "ours";
    fs::remove_all(out);
    auto start = Clock::now();
    bool ok = DownloadAll(server, out);
    double s = Seconds(Clock::now() - start);
    state.SetIterationTime(s);
    ours += s;
    fs::path curlOut = content().root / "curl";
    fs::remove_all(curlOut);
    fs::create_directories(curlOut);
    double c = CurlSeconds(server, curlOut);
    if (!ok || c < 0) {
      state.SkipWithError(ok ? "curl failed" : "a download failed");
      break;
    }
    curl += c;
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
  state.counters["curl_s"] = benchmark::Counter(curl, benchmark::Counter::kAvgIterations);
  if (curl > 0) state.counters["ours_per_curl"] = ours / curl;
}
BENCHMARK(Download200x256KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Md5_50MiB(benchmark::State& state) {
  const std::size_t size = 50u << 20;
  std::string bytes = RandomBytes(size, 7);
  fs::path file = content().root / "md5.bin";
  std::ofstream(file, std::ios::binary) << bytes;
  double ours = 0, tool = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(packages::Md5Hex(bytes));
    double s = Seconds(Clock::now() - start);
    state.SetIterationTime(s);
    ours += s;
    start = Clock::now();
    int rc = std::system(("md5sum " + file.string() + " >/dev/null").c_str());
    tool += Seconds(Clock::now() - start);
    if (rc != 0) {
      state.SkipWithError("md5sum failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  if (tool > 0) state.counters["ours_per_md5sum"] = ours / tool;
}
BENCHMARK(Md5_50MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
