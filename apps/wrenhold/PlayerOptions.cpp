/*
 * Turns the command line into PlayerOptions and derives from them the folders and files of the
 * run. ParseOptions comes first; the folder functions take its result and let a given option win
 * over the default, which is found from the executable or the user's folders.
 * RestartWithSameArguments replaces the process with a new run of the same binary.
 */
#include "PlayerOptions.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace player {
namespace {
namespace fs = std::filesystem;

constexpr const char* kPlayerFolder = "wrenhold";
constexpr const char* kDemoFolder = "wrenhold-demo";

bool ParseInt(const std::string& s, int& out) {
  // The whole text must be a number that fits an int: "12a" and "" fail. "-5" passes, so callers
  // check the range themselves.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string Usage() {
  return "usage: wrenhold [--headless | --window] [--size WxH] [--frames N] [--screenshot "
         "out.png]\n"
         "                [--out DIR] [--data DIR] [--pipeline settings.json] [--sample-scene]\n"
         "                [--settings player.json | --content DIR] [--auto-click]\n"
         "                [--screenshots DIR] [--debug-window]\n"
         "Data goes to $XDG_DATA_HOME/wrenhold (else ~/.local/share/wrenhold), the cache to\n"
         "$XDG_CACHE_HOME/wrenhold (else ~/.cache/wrenhold); the demo uses wrenhold-demo there.\n"
         "--out DIR keeps both under DIR (DIR/persistent, DIR/cache; DIR/data read-only).\n";
}

std::optional<PlayerOptions> ParseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  PlayerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--out --window" sets the folder to
      // "--window" and opens no window.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // main knows this exact text and prints the usage with exit status 0 instead of 2.
      error = "help";
      return std::nullopt;
    } else if (a == "--headless") {
      o.window = false;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--sample-scene") {
      o.sampleScene = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      // Split at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
      // is not a whole number.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
          !ParseInt(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
        error = "--size wants WxH, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      // 0 is accepted and runs no frame; the default of -1 cannot be given by hand.
      if (!ParseInt(v, o.frames) || o.frames < 0) {
        error = "--frames wants a count, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--out") {
      if (!value(o.outDir)) return std::nullopt;
    } else if (a == "--auto-click") {
      o.autoClick = true;
    } else if (a == "--debug-window") {
      o.debugWindow = true;
    } else if (a == "--settings") {
      if (!value(o.settings)) return std::nullopt;
    } else if (a == "--content") {
      if (!value(o.content)) return std::nullopt;
    } else if (a == "--screenshots") {
      if (!value(o.screenshots)) return std::nullopt;
    } else if (a == "--pipeline") {
      if (!value(o.pipeline)) return std::nullopt;
    } else if (a == "--data") {
      if (!value(o.dataDir)) return std::nullopt;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

std::optional<host::PlayerFolders> ChooseFolders(const PlayerOptions& o, bool demo,
                                                 std::string& error) {
  if (!o.outDir.empty())
    return host::PlayerFolders::Under(fs::absolute(o.outDir).lexically_normal().string());
  return host::PlayerFolders::ForUser(demo ? kDemoFolder : kPlayerFolder, error);
}

std::string SharedFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty string rather than an exception.
  if (ec) return {};
  return (exe.parent_path() / WRENHOLD_BIN_TO_SHARE).lexically_normal().string();
}

std::string ReadOnlyFolder(const PlayerOptions& o) {
  // Used as given, while --out below is made absolute. In the demo, main replaces the result with
  // the content's builtin folder unless --data is set.
  if (!o.dataDir.empty()) return o.dataDir;
  if (!o.outDir.empty()) return (fs::absolute(o.outDir).lexically_normal() / "data").string();
  return (fs::path(SharedFolder()) / "builtin").string();
}

std::string DemoContentFolder(const PlayerOptions& o) {
  return o.content.empty() ? SharedFolder() : o.content;
}

std::string PipelineSettingsFile(const PlayerOptions& o) {
  return o.pipeline.empty() ? (fs::path(SharedFolder()) / "render" / "pipeline.json").string()
                            : o.pipeline;
}

// A successful exec runs no destructors, so main tears the player down before it calls this.
int RestartWithSameArguments(char** argv) {
  // Text still in the stdio buffers would be lost with the old process image.
  std::fflush(nullptr);
  // The running binary itself, whatever folder the player was started from.
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "wrenhold: cannot start again: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace player
