#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Trace.h"
#include "render/TQRenderPipelineAsset.h"

namespace testing_support {

// Puts back every process-wide value the renderer and its tests change: the world, render
// settings, shader globals and keywords, the capability override, format answers, the blur
// helper, the trace and the pipeline asset of the graphics settings.
void ResetRenderState();

// A fresh world on the headless device (kScreen x kScreen) with a pipeline asset of the
// test's own in the graphics settings, and the state above reset before and after each test.
// Assets the test makes are held by weak handle: one the test destroyed itself is skipped.
class RenderTest : public ::testing::Test {
 public:
  static constexpr int kScreen = 64;

 protected:
  void SetUp() override;
  void TearDown() override;

  render::TQRenderPipelineAsset& asset() { return *asset_; }
  const render::TQRenderPipelineAsset& asset() const { return *asset_; }
  // Replaces the asset (and so the pipeline, which the next render makes anew).
  render::TQRenderPipelineAsset& ResetAsset();

  // One render call with the given cameras (all active cameras by default).
  void Render();
  void Render(std::initializer_list<gfx::Camera*> cameras);

  static gfx::Image Screen() { return gfx::Device::ReadScreen(); }
  // Pixel (x, y) with y counted from the bottom, as the cameras see it; 0..1.
  static gfx::Color Pixel(const gfx::Image& image, int x, int y);
  // The trace events of a kind, their `what` (or `detail`).
  static std::vector<std::string> Events(gfx::TraceKind kind, bool what = true);

  // Keeps an asset of the test alive until the test ends, unless the test destroys it first.
  template <class T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = gfx::Assets::Adopt(std::move(object));
    owned_.emplace_back(raw);
    return raw;
  }
  // A unit square, made once per test.
  gfx::Mesh* quadMesh();

 private:
  std::unique_ptr<render::TQRenderPipelineAsset> asset_;
  engine::ObjectRef<gfx::Mesh> quad_;
  std::vector<engine::ObjectRef<engine::Object>> owned_;
};

// Expects `actual` within `tolerance` (per channel, 0..1) of `expected`; NaN never matches.
::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance = 2.0f / 255.0f);

}  // namespace testing_support
