#pragma once

#include <memory>

#include "host/HotEntryPoints.h"
#include "net/NetInfo.h"

namespace host {

// The host of the game module: binds its entry type "HotMain", calls "InIt" once, then the
// frame tick calls "Update" and every received server message goes to "MonitorEvent".
class CSHotMain {
 public:
  static constexpr const char* kTypeName = "HotMain";

  // False (and a log line) when the module cannot be bound; "InIt" is not called then.
  static bool InitMain(std::shared_ptr<modules::Module> module) {
    return entry_.BindAndInIt(std::move(module), kTypeName);
  }
  static bool loaded() { return entry_.bound(); }
  // Nothing before the game module is loaded.
  static void Update() { entry_.Update(); }
  static void MonitorEvent(const net::NetInfo& info) { entry_.MonitorEvent(info); }
  static const HotEntryPoints& entry() { return entry_; }
  // Forgets the module (tests; a process keeps its binding until the next one).
  static void Unbind() { entry_.Unbind(); }

 private:
  static inline HotEntryPoints entry_;
};

}  // namespace host
