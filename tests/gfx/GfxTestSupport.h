#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Trace.h"
#include "support/LogCapture.h"

namespace gfxtest {

constexpr int kSize = 64;

// Every test program makes its own device (tests run as separate processes).
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  testing_support::LogCapture capture_;
  // Errors logged during the test.
  std::vector<std::string>& errors = capture_.errors();

  // A camera at the origin looking along +Z, clearing to a solid colour.
  gfx::Camera* MakeCamera(const gfx::Color& background = {0, 0, 0, 1});
  // A unit quad (XY, facing -Z towards the camera) at `position`, scaled by `size`.
  gfx::MeshRenderer* MakeQuad(const std::string& name, glm::vec3 position, float size,
                              gfx::Material* material, int layer = 0);
  // A material of the built-in flat-colour shader.
  gfx::Material* ColorMaterial(const gfx::Color& c, int queue = -1);
  gfx::Mesh* QuadMesh();

  // Owned helpers, freed with the fixture.
  std::vector<std::unique_ptr<gfx::Material>> materials;
  std::vector<std::unique_ptr<gfx::Mesh>> meshes;
};

// Pixel of a read-back image, (x, y) counted from the top left.
glm::ivec4 At(const gfx::Image& image, int x, int y);
// The pixel of the screen where a world point lands through `camera`.
glm::ivec2 ScreenPixel(const gfx::Camera& camera, glm::vec3 world);
// Colour 0..1 to the 0..255 a read-back gives.
glm::ivec4 Bytes(const gfx::Color& c);

}  // namespace gfxtest
