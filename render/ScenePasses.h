/*
 * Declares the passes that ScriptableRender creates by name and runs from its lists. DrawRTPass
 * stands alone in the list for cameras that render into their texture, DrawOnlyUIPass alone in the
 * UI list, and the others belong to the main list, where opaque geometry, sky and clouds come
 * before the copies and transparent geometry after them. That order is fixed by the renderer's
 * name lists, not by the order of declaration here. One object serves all cameras of its renderer,
 * so its members keep their values from one camera to the next.
 */
#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/gfx/Drawing.h"
#include "platform/gfx/Shader.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

// The passes that draw a camera's scene geometry, each registered under its own name.

// Everything a camera that renders into its texture sees.
class DrawRTPass : public ScriptablePass {
 public:
  DrawRTPass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  std::array<gfx::ShaderTagId, 2> shaderTags;
  // CreateDrawingSetting takes the criteria by non-const reference, so they have to live in a
  // variable; a constant expression could not be passed.
  gfx::SortingCriteria sortingCriteria = gfx::SortingCriteria::CommonOpaque;
};

class DrawOpaquePass : public ScriptablePass {
 public:
  DrawOpaquePass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  std::array<gfx::ShaderTagId, 3> shaderTags;
  gfx::SortingCriteria hsrSortingCriteria =
      gfx::SortingCriteria::RenderQueue | gfx::SortingCriteria::OptimizeStateChanges;
  gfx::SortingCriteria sortingCriteria;
};

class DrawOutlinePass : public ScriptablePass {
 public:
  DrawOutlinePass();
  // SetupAndExcute calls this before Excute and skips the camera when passActive is false. It does
  // not set the flag back, so an override that clears it must also set it for the cameras that
  // need the pass.
  void CheckPassActive(ContextStatus& status) override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  gfx::SortingCriteria sortingCriteria = gfx::SortingCriteria::CommonOpaque;
  gfx::ShaderTagId shaderTag;
};

class DrawSkyboxPass : public ScriptablePass {
 public:
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
};

// The dynamic sky's clouds, drawn with a far plane far beyond the camera's.
class DrawDiyCloudPass : public ScriptablePass {
 public:
  static constexpr float kCloudFarClipPlane = 100000.0f;
  static constexpr gfx::RenderQueueRange kCloudRenderQueue{2501, 5000};

  DrawDiyCloudPass();
  void CheckPassActive(ContextStatus& status) override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  gfx::ShaderTagId shaderTag;
  gfx::SortingCriteria sortingCriteria = gfx::SortingCriteria::CommonTransparent;
  float savedFarClipPlane = 0.0f;
};

class DrawAfterOpaquePass : public ScriptablePass {
 public:
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
};

// Alpha-tested objects, then the injected BeforeTransParent buffers.
class BeforeTransParentPass : public ScriptablePass {
 public:
  BeforeTransParentPass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  int layerMask = 0;
  std::array<gfx::ShaderTagId, 2> shaderTags;
  gfx::SortingCriteria sortingCriteria =
      gfx::SortingCriteria::RenderQueue | gfx::SortingCriteria::OptimizeStateChanges;
};

// Copies of the camera's depth and (reduced) colour for the effects after it.
class CopyColorAndDepthPass : public ScriptablePass {
 public:
  CopyColorAndDepthPass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  // Called through EndFrameRendering at the end of a render call, not after each camera, so
  // several cameras may have run Excute before it.
  void FrameCleanup() override;

 private:
  glm::vec4 halfColorRTSize{1, 1, 1, 1};
  RenderTargetHandle opaqueTexture;
  RenderTargetHandle depthTexture;
  int cameraOpaqueTextureId;
  int cameraDepthTextureId;
};

class DrawTransparentPass : public ScriptablePass {
 public:
  DrawTransparentPass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  int layerMask;
  std::array<gfx::ShaderTagId, 2> shaderTags;
  gfx::SortingCriteria sortingCriteria = gfx::SortingCriteria::CommonTransparent;
};

class DrawOnlyUIPass : public ScriptablePass {
 public:
  DrawOnlyUIPass();
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

 private:
  std::array<gfx::ShaderTagId, 2> shaderTags;
  gfx::SortingCriteria sortingCriteria =
      gfx::SortingCriteria::SortingLayer | gfx::SortingCriteria::RenderQueue |
      gfx::SortingCriteria::BackToFront | gfx::SortingCriteria::OptimizeStateChanges |
      gfx::SortingCriteria::CanvasOrder;
};

}  // namespace render
