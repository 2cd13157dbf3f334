#pragma once

#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"

namespace render {

class TQRenderPipelineAsset;
class TQPipelineEffectProfile;

// The render context reads material values when it runs, after every camera of the call was
// recorded; a pass that sets values on a material for each camera therefore draws camera k of a
// call with instance k. Instance 0 is the shared material itself; the others are copies of it.
class PerCameraMaterial {
 public:
  using Source = gfx::Material* (*)();
  explicit PerCameraMaterial(Source source) : source_(source) {}
  ~PerCameraMaterial();
  PerCameraMaterial(const PerCameraMaterial&) = delete;
  PerCameraMaterial& operator=(const PerCameraMaterial&) = delete;

  // The instance for the next camera of this render call.
  gfx::Material* Next();
  // The call is over: the next camera draws with instance 0 again.
  void EndCall() { used_ = 0; }

 private:
  Source source_;
  std::vector<engine::ObjectRef<gfx::Material>> copies_;
  int used_ = 0;
};

// Settings a pass cannot use as they stand are logged once per distinct message, not per frame.
void LogSettingOnce(const std::string& message);
// The profile's name for such messages.
std::string ProfileLabel(const TQPipelineEffectProfile* profile);

// The settings in use (null outside a pipeline).
const TQRenderPipelineAsset* PipelineAsset();
// The profile a camera's status carries: its own post-process component's, else the settings'.
TQPipelineEffectProfile* CameraProfile(gfx::Camera* camera);
// The status's profile when post-processing is on for the pipeline, else null.
TQPipelineEffectProfile* ActiveProfile(TQPipelineEffectProfile* statusProfile);

}  // namespace render
