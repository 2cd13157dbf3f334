#pragma once

#include <glm/glm.hpp>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Culling.h"
#include "platform/gfx/RenderTarget.h"
#include "platform/gfx/Texture.h"
#include "render/RenderTargetHandle.h"

namespace render {

class TQPipelineEffectProfile;

// What one camera is doing in this render call. Built anew for every camera and handed by
// reference to the renderer and every pass, which may write it for the passes after them.
struct ContextStatus {
  bool renderToRt = false;
  bool isBaseCamera = false;
  bool rendering3DScene = false;
  bool renderingUI = false;
  bool differentRTForUI = false;
  bool useBuildinCameraTarget = false;
  gfx::Rect pixelRect;
  int mainLightIndex = 0;
  int shadowLightIndex = 0;
  int additionalLightsCount = 0;
  glm::mat4 viewMatrix{1.0f};
  glm::mat4 projectionMatrix{1.0f};
  gfx::CullingResults cullingResults;
  // The camera's profile, or the asset's; null means no post-processing for this camera.
  TQPipelineEffectProfile* effectSetting = nullptr;
  gfx::ScriptableCullingParameters cullingParameters;
  gfx::RenderTextureDescriptor targetDescriptor;
  gfx::Camera* mainCamera = nullptr;
  gfx::RenderTargetIdentifier bloomRTId;
  bool sunShaftRendered = false;
  gfx::RenderTargetIdentifier sunShaftRtId;
  RenderTargetHandle internalLut;
};

}  // namespace render
