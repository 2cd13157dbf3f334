#pragma once

#include "platform/gfx/Camera.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Shader.h"

namespace render {

struct ContextStatus;

// The shader globals written once per render call.
class PerFrameConstants {
 public:
  static void Update();
};

// The shader globals written once per camera that draws the 3D scene, and the ids of the six
// camera matrices that the renderer records for every camera.
class PerCameraConstants {
 public:
  static inline const int viewMatrix = gfx::PropertyToID("TQ_MatrixV");
  static inline const int projectionMatrix = gfx::PropertyToID("TQ_MatrixP");
  static inline const int viewAndProjectionMatrix = gfx::PropertyToID("TQ_MatrixVP");
  static inline const int inverseViewMatrix = gfx::PropertyToID("TQ_MatrixInvV");
  static inline const int inverseProjectionMatrix = gfx::PropertyToID("TQ_MatrixInvP");
  static inline const int inverseViewAndProjectionMatrix = gfx::PropertyToID("TQ_MatrixInvVP");

  // Recorded into `cmd`: the render context runs every camera's draws after all cameras were
  // prepared, so values set at once would reach only the last camera's draws.
  static void Update(gfx::Camera* camera, ContextStatus& status, gfx::CommandBuffer& cmd);
};

// 1/x, or 0 where x is (approximately) 0 or the quotient would not be finite: a zero frame time
// or an empty viewport must not put infinities into the globals.
float SafeReciprocal(float x);

}  // namespace render
