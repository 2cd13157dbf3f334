#pragma once

#include <functional>
#include <string>

#include "resources/Operation.h"

namespace resources {

// An operation whose work is one call in its first update; the call's text is the error
// (empty: success).
class StepOperation : public Operation {
 public:
  explicit StepOperation(std::function<std::string()> work) : work_(std::move(work)) {}

  // Starts it and makes the call now, for work on the device that a caller waits for: it then
  // needs no frame.
  void StartNow() {
    Start();
    UpdateNow();
  }

 protected:
  void Update() override { Finish(work_ ? work_() : std::string()); }

 private:
  std::function<std::string()> work_;
};

}  // namespace resources
