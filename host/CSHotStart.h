#pragma once

#include <memory>

#include "host/HotEntryPoints.h"

namespace host {

// The host of the start module: binds its entry type "HotStart" and calls "InIt" once. The
// other four functions are bound but the shell never calls them.
class CSHotStart {
 public:
  static constexpr const char* kTypeName = "HotStart";

  // False (and a log line) when the module cannot be bound; "InIt" is not called then.
  static bool InitMain(std::shared_ptr<modules::Module> module) {
    return entry_.BindAndInIt(std::move(module), kTypeName);
  }
  static const HotEntryPoints& entry() { return entry_; }
  // Forgets the module (tests; a process keeps its binding until the next one).
  static void Unbind() { entry_.Unbind(); }

 private:
  static inline HotEntryPoints entry_;
};

}  // namespace host
