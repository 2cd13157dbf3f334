#include "PlayerOptions.h"

#include <charconv>

namespace player {
namespace {
bool ParseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string Usage() {
  return "usage: wrenhold [--headless | --window] [--size WxH] [--frames N] [--screenshot "
         "out.png]\n"
         "                [--out DIR] [--data DIR] [--pipeline settings.json] [--sample-scene]\n"
         "                [--settings player.json | --content DIR] [--auto-click]\n"
         "                [--screenshots DIR] [--debug-window]\n";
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
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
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
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
          !ParseInt(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
        error = "--size wants WxH, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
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

}  // namespace player
