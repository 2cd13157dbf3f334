/*
 * Gives passes one material instance per camera and settles which effect profile applies.
 * CameraProfile picks the profile, ActiveProfile then drops it when effects are off or it is dead,
 * and a pass that goes on to draw takes its material from PerCameraMaterial::Next.
 */
#include "render/PostProcessSupport.h"

#include <set>

#include "platform/engine/EngineLog.h"
#include "render/CameraPostProcess.h"
#include "render/PostProcessManager.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

PerCameraMaterial::~PerCameraMaterial() {
  for (auto& copy : copies_) engine::Object::Destroy(copy.get());
}

gfx::Material* PerCameraMaterial::Next() {
  gfx::Material* shared = source_();
  // The first camera of a call gets the shared material, the second copies_[0], the third
  // copies_[1].
  const int index = used_++;
  if (index == 0 || !shared) return shared;
  if (static_cast<int>(copies_.size()) < index) copies_.resize(index);
  engine::ObjectRef<gfx::Material>& copy = copies_[index - 1];
  // A copy is kept from call to call and remade only if it died or the shared material changed
  // shader, so later value changes on the shared one do not reach it.
  if (!gfx::Alive(copy.get()) || copy->shader() != shared->shader()) {
    engine::Object::Destroy(copy.get());
    copy = gfx::Assets::Adopt(std::make_unique<gfx::Material>(*shared));
  }
  return copy.get();
}

void LogSettingOnce(const std::string& message) {
  static std::set<std::string> logged;
  if (logged.insert(message).second) engine::EngineLog::Warning(message);
}

std::string ProfileLabel(const TQPipelineEffectProfile* profile) {
  return profile ? "profile \"" + profile->name() + "\"" : std::string("the pipeline settings");
}

const TQRenderPipelineAsset* PipelineAsset() {
  return TQRenderPipeline::asset;
}

TQPipelineEffectProfile* CameraProfile(gfx::Camera* camera) {
  CameraPostProcess* cpp = nullptr;
  PostProcessManager::instance().GetCameraPostProcess(camera, cpp);
  if (gfx::Alive(cpp) && gfx::Alive(cpp->profile.get())) return cpp->profile.get();
  const TQRenderPipelineAsset* asset = PipelineAsset();
  return asset && gfx::Alive(asset->effectSetting.get()) ? asset->effectSetting.get() : nullptr;
}

TQPipelineEffectProfile* ActiveProfile(TQPipelineEffectProfile* statusProfile) {
  const TQRenderPipelineAsset* asset = PipelineAsset();
  if (!asset || asset->noPostEffect || !gfx::Alive(statusProfile)) return nullptr;
  return statusProfile;
}

}  // namespace render
