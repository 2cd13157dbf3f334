#pragma once

#include <string_view>

namespace engine {

// Crash testing: the environment variable WRENHOLD_KILL_AT="<point>:<n>" makes the process
// raise SIGKILL on the n-th time it passes the named point (n from 1), as a power cut or the
// system's low-memory killer would end it there. Without the variable a point costs one
// compare. Points may be passed from any thread.
//
// Points in the update road (where a kill must leave an install that a relaunch completes):
//   download-begin     a package download's worker starts a try, before any byte
//   download-partial   the main thread sees a download with some bytes of its body received
//   download-verified  a package body has passed its length and MD5 check, before it is saved
//   download-moved     a verified package has been moved into the download folder
//   commit-catalogue   the commit has written the new catalogue, not yet the version file
//   commit-version     the commit has written the version file, before it is made the local one
// Elsewhere:
//   debug-save-written a debug-window save is whole in its temporary file, not yet named
class KillPoint {
 public:
  static constexpr const char* kVariable = "WRENHOLD_KILL_AT";

  static void Hit(std::string_view point);
};

}  // namespace engine
