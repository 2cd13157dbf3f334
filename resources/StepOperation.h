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

 protected:
  void Update() override { Finish(work_ ? work_() : std::string()); }

 private:
  std::function<std::string()> work_;
};

}  // namespace resources
