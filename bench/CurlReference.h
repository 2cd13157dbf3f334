#pragma once

// The command-line references of the download benchmarks, run over the same files from the
// same server in the same run: one `curl --config` fetching everything one file after another
// on one kept connection, and `xargs -P8` running eight curls at a time, one file each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace benchsupport {

namespace fs = std::filesystem;

struct Fetch {
  std::string url;
  fs::path out;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes that do not compress, the same for the same seed.
inline std::string Noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Seconds the command took, or a negative number when it failed.
inline double TimeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = SecondsSince(start);
  return rc == 0 ? seconds : -1;
}

inline void FreshFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
}

inline double CurlSequential(const std::vector<Fetch>& files, const fs::path& scratch) {
  const fs::path config = scratch / "curl.config";
  {
    std::ofstream list(config);
    for (const Fetch& f : files)
      list << "url = \"" << f.url << "\"\noutput = \"" << f.out.string() << "\"\n";
  }
  return TimeCommand("curl -s -f --config '" + config.string() + "'");
}

inline double CurlParallel(const std::vector<Fetch>& files, const fs::path& scratch) {
  const fs::path list = scratch / "xargs.list";
  {
    std::ofstream out(list);
    for (const Fetch& f : files) out << "-o " << f.out.string() << " " << f.url << "\n";
  }
  return TimeCommand("xargs -P8 -n3 curl -s -f < '" + list.string() + "'");
}

// Seconds summed over a case's iterations, ours beside both references; Report gives each as
// milliseconds per iteration and the two ratios.
struct AgainstCurl {
  double ours = 0, curl = 0, xargs = 0;
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["curl_ms"] = curl / n * 1000;
    state.counters["xargs_ms"] = xargs / n * 1000;
    state.counters["ours/curl"] = ours / curl;
    state.counters["ours/xargs"] = ours / xargs;
  }
};

}  // namespace benchsupport
