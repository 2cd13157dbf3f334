/*
 * Gives each test an empty world, folders of its own and UTC as local time, then puts the time
 * zone back.
 */
#include "ProfilerProbes.h"

#include <cstdlib>
#include <ctime>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"

namespace profilertest {

void ProfilerTest::SetUp() {
  engine::FrameLoop::ResetWorld();
  engine::Application::SetFolders((dir / "persistent").string(), (dir / "cache").string(),
                                  (dir / "readonly").string());
  // Copied before setenv, which may invalidate the pointer; the flag tells an unset variable from
  // an empty one.
  if (const char* tz = std::getenv("TZ")) {
    hadTz_ = true;
    oldTz_ = tz;
  }
  setenv("TZ", "UTC", 1);
  tzset();
}

void ProfilerTest::TearDown() {
  engine::FrameLoop::ResetWorld();
  if (hadTz_)
    setenv("TZ", oldTz_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

std::string ProfilerTest::debugFolder() const {
  return (dir / "persistent" / "DebugTool").string() + "/";
}

}  // namespace profilertest
