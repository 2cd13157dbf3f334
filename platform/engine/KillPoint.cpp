#include "platform/engine/KillPoint.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

struct Target {
  std::string point;  // empty: no kill asked for
  long count = 0;
  std::atomic<long> hits{0};
};

// Reads the variable once; `t` stays without a point when it is not set.
void ReadTarget(Target& t) {
  const char* value = std::getenv(KillPoint::kVariable);
  if (!value) return;
  std::string_view text(value);
  const auto colon = text.rfind(':');
  long count = 0;
  if (colon != std::string_view::npos) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data() + colon + 1, end, count);
    if (ec != std::errc() || at != end) count = 0;
  }
  if (colon == 0 || count < 1) {
    // A mistyped value must not pass for a run that survived every kill.
    std::fprintf(stderr, "%s: want <point>:<n> with n >= 1, got '%s'\n", KillPoint::kVariable,
                 value);
    std::abort();
  }
  t.point = std::string(text.substr(0, colon));
  t.count = count;
}

Target& target() {
  // Never destroyed: workers may pass points during exit.
  static Target* t = [] {
    auto* made = new Target();
    ReadTarget(*made);
    return made;
  }();
  return *t;
}

}  // namespace

void KillPoint::Hit(std::string_view point) {
  Target& t = target();
  if (t.point.empty() || point != t.point) return;
  if (t.hits.fetch_add(1) + 1 != t.count) return;
  std::fprintf(stderr, "%s: killed at %s:%ld\n", kVariable, t.point.c_str(), t.count);
  std::raise(SIGKILL);
}

}  // namespace engine
