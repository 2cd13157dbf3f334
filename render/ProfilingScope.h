#pragma once

#include <string_view>

#include "platform/gfx/Camera.h"

namespace render {

class ScriptableRender;

// Marks the span of a pass for frame tools. It draws nothing; while the gfx trace is on it
// leaves a begin and an end sample there, so tests can see which pass did what.
class ProfilingScope {
 public:
  ProfilingScope(ScriptableRender* renderer, std::string_view name);
  // Named after the camera's scene object.
  ProfilingScope(ScriptableRender* renderer, const gfx::Camera* camera);
  ~ProfilingScope() { Dispose(); }
  ProfilingScope(const ProfilingScope&) = delete;
  ProfilingScope& operator=(const ProfilingScope&) = delete;
  void Dispose();

 private:
  void LogNotClosed(std::string_view reason) const noexcept;

  ScriptableRender* renderer_ = nullptr;
  std::string_view name_;
  bool open_ = false;
};

}  // namespace render
