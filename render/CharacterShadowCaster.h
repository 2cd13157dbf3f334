#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

// An orthographic light volume around a character, from which the character shadow pass draws
// its shadow map. The light looks along the object's forward axis from its position; rotation
// and scale shape the volume. While enabled it can switch the main-light shadows off.
class CharacterShadowCaster : public engine::Component {
 public:
  float size = 5.0f;  // half width and half height of the volume
  ShadowResolution CharacterShadowReslution = ShadowResolution::_1024;
  bool isRectangle = false;  // the map is twice as wide as high
  float near = 0.3f;
  float far = 10.0f;
  bool CloseSceneShadow = true;
  float debug_LineLength = 2.0f;
  bool sceneShadowClosed = false;  // this caster switched the main-light shadows off
  glm::mat4 lightViewMatrix{1.0f};
  glm::mat4 lightProjMatrix{1.0f};

  void OnEnable() override;
  void OnDisable() override;
  void ReadFields(const nlohmann::json& fields) override;
  std::string_view TypeName() const override { return "CharacterShadowCaster"; }

  // The clamp and registration of OnEnable, without touching the main-light shadows.
  void RegisterCaster();
  void UpdateMatrices();
  // Recomputes the matrices first when the transform moved since they were last computed.
  glm::mat4 GetViewMatrice();
  glm::mat4 GetProjMatrice() const { return lightProjMatrix; }

 private:
  bool matricesComputed_ = false;
  unsigned matricesVersion_ = 0;  // transform version the matrices were computed from
};

}  // namespace render
