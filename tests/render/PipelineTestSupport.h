#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Trace.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"
#include "support/RenderTest.h"

namespace rendertest {

using testing_support::ColorNear;

// The render fixture with the trace on.
class PipelineTest : public testing_support::RenderTest {
 public:
  // The trace as "camera NAME" and the names of the passes that ran, in order.
  static std::vector<std::string> PassScript();
  // A profile that lives until the test ends (or is destroyed by it).
  render::TQPipelineEffectProfile* OwnProfile(const std::string& name);

 protected:
  void SetUp() override;

  // A camera at the origin looking along +Z.
  gfx::Camera* AddCamera(const std::string& name, float depth, gfx::CameraClearFlags clear,
                         int cullingMask = -1);
  // A camera-facing square of `size` centred at `position`.
  gfx::MeshRenderer* AddQuad(const std::string& name, gfx::Material* material, glm::vec3 position,
                             float size = 2.0f, int layer = 0);
  // "TQ/Scene/Unlit" in a queue; blended materials do not write depth.
  gfx::Material* Unlit(const gfx::Color& color, int queue, bool blend = false);
};

}  // namespace rendertest
