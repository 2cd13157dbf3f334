/*
 * Lets a test put its own code into the renderer without writing a pass class. MakeLambda wraps a
 * body and an optional check in a factory that builds a LambdaPass; the check decides whether the
 * pass is active, and the body runs when the pass is executed, reaching the renderer and command
 * buffer through it.
 */
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/SceneObject.h"
#include "render/PassRegistry.h"
#include "render/ScriptablePass.h"
#include "render/ScriptableRender.h"
#include "support/ScopedPass.h"

namespace rendertest {

using testing_support::ScopedPass;

inline std::string CameraName(const render::ScriptableRender* r) {
  return r && r->camera && r->camera->sceneObject() ? r->camera->sceneObject()->name() : "";
}

// A pass whose body is a function of the test.
class LambdaPass : public render::ScriptablePass {
 public:
  using Body = std::function<void(LambdaPass&, render::ContextStatus&)>;
  using Check = std::function<bool(LambdaPass&)>;
  explicit LambdaPass(Body body, Check check = nullptr)
      : body_(std::move(body)), check_(std::move(check)) {}
  void CheckPassActive(render::ContextStatus&) override {
    // Without a check passActive keeps the value it already has.
    if (check_) passActive = check_(*this);
  }
  void Excute(gfx::RenderContext&, render::ContextStatus& status) override {
    if (body_) body_(*this, status);
  }
  render::ScriptableRender* owner() const { return renderer; }
  gfx::CommandBuffer* buffer() const { return cmd; }
  std::string camera() const { return CameraName(renderer); }
  using ScriptablePass::Blit;

 private:
  Body body_;
  Check check_;
};

inline render::PassRegistry::Factory MakeLambda(LambdaPass::Body body,
                                                LambdaPass::Check check = nullptr) {
  // Both functions are copied into each pass built, so results must go out through captured
  // references that outlive it.
  return [body, check] { return std::make_unique<LambdaPass>(body, check); };
}

}  // namespace rendertest
