#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Mesh.h"
#include "render/ScriptablePass.h"

namespace render {

class FlareAsset;
class FlareTarget;

// Draws the active flare target's sprites as quads on the line from the source's point on the
// screen through the screen centre, fading towards the edge. No pass list holds it.
class LensFlarePass : public ScriptablePass {
 public:
  // The source must face the camera at least this much (minus the dot of the two forwards).
  static constexpr float kMinFacing = 0.2f;
  // The quads lie this far in front of the camera (the near plane plus it).
  static constexpr float kDepthOffset = 0.1f;

  LensFlarePass();
  ~LensFlarePass() override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

  static inline engine::ObjectRef<FlareTarget> activeTarget;

  glm::vec2 screenCenter{0.0f};
  gfx::Mesh* flareMesh = nullptr;  // owned by the asset store, destroyed with the pass
  bool meshBuilt = false;
  glm::vec3 sourceScreenPosition{0.0f};
  std::vector<glm::vec3> spriteScreenPositions;
  glm::mat4 meshMatrix{1.0f};
  gfx::Camera* flareCamera = nullptr;
  std::vector<glm::vec3> meshVertices;
  std::vector<gfx::Color> meshColors;
  std::vector<glm::vec3> meshSourcePositions;

 private:
  void UpdateSourceScreenPosition();
  bool IsFlareVisible() const;
  void UpdateSpritePositions();
  void BuildFlareMesh();
  void UpdateFlareMesh();
  void FillFlareVertices(std::vector<glm::vec3>& vertices, std::vector<gfx::Color>& colors,
                         std::vector<glm::vec3>& sourcePositions);

  // The asset the mesh was built for: another asset, or another sprite count, builds it anew.
  engine::ObjectRef<FlareAsset> builtAsset_;
  std::size_t builtSprites_ = 0;
};

}  // namespace render
