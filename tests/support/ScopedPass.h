#pragma once

#include <string>

#include "render/PassRegistry.h"

namespace testing_support {

// Puts a factory under a pass name for the life of the scope and restores the one it replaced.
class ScopedPass {
 public:
  ScopedPass(std::string name, render::PassRegistry::Factory factory) : name_(std::move(name)) {
    previous_ = render::PassRegistry::Register(name_, std::move(factory));
  }
  ~ScopedPass() { render::PassRegistry::Register(name_, std::move(previous_)); }
  ScopedPass(const ScopedPass&) = delete;
  ScopedPass& operator=(const ScopedPass&) = delete;

 private:
  std::string name_;
  render::PassRegistry::Factory previous_;
};

}  // namespace testing_support
