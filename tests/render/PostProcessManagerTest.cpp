/*
 * Checks how a camera's post-process component is found through the PostProcessManager singleton.
 * Enabling a component registers it under the camera on the same object, and disabling it removes
 * that camera's entry. The tests change components and then ask the manager again through Lookup,
 * with the world reset around each test because the manager is shared.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraPostProcess.h"
#include "render/PostProcessManager.h"

namespace {

using render::CameraPostProcess;
using render::PostProcessManager;
using render::TQPipelineEffectProfile;

class PostProcessManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::FrameLoop::ResetWorld(); }
  void TearDown() override { engine::FrameLoop::ResetWorld(); }
  static CameraPostProcess* Lookup(const gfx::Camera* camera) {
    // A marker that is neither null nor a real component and is never dereferenced. If the manager
    // left the output untouched on a miss, the nullptr checks would fail instead of passing by
    // luck.
    CameraPostProcess* cpp = reinterpret_cast<CameraPostProcess*>(0x1);
    PostProcessManager::instance().GetCameraPostProcess(camera, cpp);
    return cpp;
  }
};

TEST_F(PostProcessManagerTest, EnabledComponentIsFoundByItsCamera) {
  auto* o = engine::SceneObject::Create("cam");
  auto* camera = o->AddComponent<gfx::Camera>();
  EXPECT_EQ(Lookup(camera), nullptr);
  auto* cpp = o->AddComponent<CameraPostProcess>();
  EXPECT_EQ(cpp->camera(), camera);
  EXPECT_EQ(Lookup(camera), cpp);
  cpp->SetEnabled(false);
  EXPECT_EQ(Lookup(camera), nullptr);
  cpp->SetEnabled(true);
  EXPECT_EQ(Lookup(camera), cpp);
}

TEST_F(PostProcessManagerTest, ComponentWithoutCameraRegistersNothing) {
  auto* o = engine::SceneObject::Create("no camera");
  auto* cpp = o->AddComponent<CameraPostProcess>();
  EXPECT_EQ(cpp->camera(), nullptr);
  cpp->SetEnabled(false);  // nothing to remove, no error
  auto* camera = engine::SceneObject::Create("cam")->AddComponent<gfx::Camera>();
  EXPECT_EQ(Lookup(camera), nullptr);
}

TEST_F(PostProcessManagerTest, SecondComponentIsRefusedAndItsDisableRemovesTheEntry) {
  rendertest::LogCapture log;
  auto* o = engine::SceneObject::Create("cam");
  auto* camera = o->AddComponent<gfx::Camera>();
  auto* first = o->AddComponent<CameraPostProcess>();
  auto* second = o->AddComponent<CameraPostProcess>();
  EXPECT_EQ(Lookup(camera), first) << "the first entry stays";
  EXPECT_EQ(log.Count("same key"), 1) << log.Dump();
  // Removal goes by camera, not by component. The second was never registered, yet disabling it
  // drops the entry that pointed to the first.
  second->SetEnabled(false);
  EXPECT_EQ(Lookup(camera), nullptr) << "the camera's entry is gone though the first is enabled";
}

TEST_F(PostProcessManagerTest, DestroyedComponentReadsAsNone) {
  auto* o = engine::SceneObject::Create("cam");
  auto* camera = o->AddComponent<gfx::Camera>();
  auto* cpp = o->AddComponent<CameraPostProcess>();
  engine::Object::Destroy(cpp);
  // The lookup comes after a whole frame, so the test promises nothing about the time between
  // Destroy and that frame.
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(Lookup(camera), nullptr);
}

}  // namespace
