// The player's launch, headless with its demo content and servers, from the start of the process
// to the end of the frame in which the start-up hands over to the game module: the first launch
// (a fresh install: the update of version 2 with the size dialog confirmed, its download
// throttled by the demo server so that its progress can be watched) and the second (nothing to
// update), each against a one-frame launch of the sample scene (`--sample-scene --frames 1`,
// to the end of its frame) in the same run. Counters: the frames and seconds of each launch and
// their ratio to the one-frame launch. With the demo content as built (taps:1) the launches
// include the frames in which the chooser (two server entries) and the size dialog wait for
// `--auto-click`'s taps; without taps (taps:0: the demo content with its entry list cut to the
// first entry and the size dialog off) the start-up goes straight on and every frame is its
// own.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the player's demo driver logs after the frame that hands over, and what the player logs
// once its last frame has run.
constexpr const char* kHandedOver = "demo: the start-up handed over in frame ";
constexpr const char* kRanFrames = "wrenhold: ran ";

struct Launch {
  double seconds = -1;  // until the line was logged
  int frames = -1;      // the number after the line's text
  std::string error;
};

// Runs the player with `args` to its end, timing it from the start of the process to the first
// log line that starts with `marker`.
Launch RunPlayer(const std::vector<std::string>& args, const char* marker) {
  Launch launch;
  int out[2];
  if (pipe(out) != 0) return {-1, -1, "no pipe"};
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(WRENHOLD_PLAYER_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(WRENHOLD_PLAYER_EXE, argv.data());
    _exit(127);
  }
  close(out[1]);
  FILE* log = fdopen(out[0], "r");
  std::string line, tail;
  for (int c; (c = std::fgetc(log)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    const std::size_t at = line.find(marker);
    if (launch.seconds < 0 && at != std::string::npos) {
      launch.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      launch.frames = std::atoi(line.c_str() + at + std::char_traits<char>::length(marker));
    }
    tail = line;
    line.clear();
  }
  std::fclose(log);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    launch.error = std::string(WRENHOLD_PLAYER_EXE) + " failed; its last line: " + tail;
  else if (launch.seconds < 0)
    launch.error =
        std::string("the player never logged \"") + marker + "\"; its last line: " + tail;
  return launch;
}

bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f || std::fputs(text.c_str(), f) < 0) {
    if (f) std::fclose(f);
    error = "cannot write " + file.string();
    return false;
  }
  return std::fclose(f) == 0;
}

// The built demo content under `dir`, with its entry list cut to the first entry and the size
// dialog off: a start-up that waits for no tap.
bool ContentWithoutTaps(const fs::path& dir, std::string& error) {
  const fs::path built = WRENHOLD_SHARE_DIR;
  std::error_code ec;
  fs::remove_all(dir, ec);
  for (const char* part : {"www", "builtin", "keys", "clientpzdata.json"}) {
    fs::create_directories(dir, ec);
    fs::copy(built / part, dir / part, fs::copy_options::recursive, ec);
    if (ec) {
      error = "cannot copy " + (built / part).string() + ": " + ec.message();
      return false;
    }
  }
  // The demo's configuration with the dialog off ("@RES_URL@" is the demo server's address).
  const std::string config = R"({"resUrl": "@RES_URL@", "CDNVersion": "1", "resourcesUrl": "res",
    "adResVersion": "2", "iosResVersion": "2", "webResVersion": "2", "ShowUpdateTip": false})";
  return WriteFile(dir / "www/serverlist/entry_list_7.txt", R"({"code": "1", "data": "7#晨风服"})",
                   error) &&
         WriteFile(dir / "clientpzdata.json", config, error);
}

void BM_FirstAndSecondLaunchAgainstOneFrameLaunch(benchmark::State& state) {
  // Named for this process: two runs at once must not remove each other's folders.
  const std::string pid = std::to_string(::getpid());
  const fs::path out = fs::temp_directory_path() / ("wrenhold-bench-launch-" + pid);
  const fs::path content = fs::temp_directory_path() / ("wrenhold-bench-launch-content-" + pid);
  std::vector<std::string> demo{"--out", out.string(), "--auto-click"};
  if (state.range(0) == 0) {
    std::string error;
    if (!ContentWithoutTaps(content, error)) return state.SkipWithError(error.c_str());
    demo.insert(demo.end(), {"--content", content.string()});
  }
  Launch first, second, oneFrame;
  double firstSeconds = 0, secondSeconds = 0, oneFrameSeconds = 0;
  for (auto _ : state) {
    fs::remove_all(out);
    first = RunPlayer(demo, kHandedOver);
    second = RunPlayer(demo, kHandedOver);
    oneFrame = RunPlayer({"--sample-scene", "--frames", "1", "--out", (out / "sample").string()},
                         kRanFrames);
    for (const Launch* l : {&first, &second, &oneFrame})
      if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
    firstSeconds += first.seconds;
    secondSeconds += second.seconds;
    oneFrameSeconds += oneFrame.seconds;
    state.SetIterationTime(second.seconds);
  }
  fs::remove_all(out);
  fs::remove_all(content);
  const double n = static_cast<double>(state.iterations());
  state.counters["first_frames"] = first.frames;
  state.counters["first_s"] = firstSeconds / n;
  state.counters["second_frames"] = second.frames;
  state.counters["second_s"] = secondSeconds / n;
  state.counters["one_frame_s"] = oneFrameSeconds / n;
  state.counters["first/one_frame"] = firstSeconds / oneFrameSeconds;
  state.counters["second/one_frame"] = secondSeconds / oneFrameSeconds;
}
BENCHMARK(BM_FirstAndSecondLaunchAgainstOneFrameLaunch)
    ->ArgName("taps")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
