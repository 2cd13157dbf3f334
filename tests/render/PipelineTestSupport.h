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

namespace rendertest {

// A fresh world on the headless device, a pipeline asset of our own in the graphics settings
// and the trace on. The screen is 64 x 64.
class PipelineTest : public ::testing::Test {
 public:
  static constexpr int kScreen = 64;
  // The trace as "camera NAME" and the names of the passes that ran, in order.
  static std::vector<std::string> PassScript();
  // A profile that lives until the test ends (or is destroyed by it).
  render::TQPipelineEffectProfile* OwnProfile(const std::string& name);

 protected:
  void SetUp() override;
  void TearDown() override;

  render::TQRenderPipelineAsset& asset() { return *asset_; }
  // Replaces the asset (and so the pipeline, which the next render makes anew).
  render::TQRenderPipelineAsset& ResetAsset();

  // A camera at the origin looking along +Z.
  gfx::Camera* AddCamera(const std::string& name, float depth, gfx::CameraClearFlags clear,
                         int cullingMask = -1);
  // A camera-facing square of `size` centred at `position`.
  gfx::MeshRenderer* AddQuad(const std::string& name, gfx::Material* material, glm::vec3 position,
                             float size = 2.0f, int layer = 0);
  // "TQ/Scene/Unlit" in a queue; blended materials do not write depth.
  gfx::Material* Unlit(const gfx::Color& color, int queue, bool blend = false);

  // One render call with the given cameras (all active cameras by default).
  void Render();
  void Render(std::vector<gfx::Camera*> cameras);

  static std::vector<std::string> Events(gfx::TraceKind kind, bool what = true);
  static gfx::Image Screen() { return gfx::Device::ReadScreen(); }
  // Pixel (x, y) with y counted from the bottom, as the cameras see it.
  static gfx::Color Pixel(const gfx::Image& image, int x, int y);

  gfx::Mesh* quadMesh();
  // Keeps an asset of the test alive until the test ends.
  template <class T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = gfx::Assets::Adopt(std::move(object));
    owned_.push_back(raw);
    return raw;
  }

 private:
  std::unique_ptr<render::TQRenderPipelineAsset> asset_;
  gfx::Mesh* quad_ = nullptr;
  std::vector<engine::Object*> owned_;  // destroyed at the end of the test
};

// Expects `actual` within `tolerance` (per channel, 0..1) of `expected`.
::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance = 2.0f / 255.0f);

}  // namespace rendertest
