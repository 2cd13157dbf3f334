/*
 * Turns a scene object's transform into the view and orthographic projection of a character light,
 * and offers itself to CharacterShadowPass through that pass's static registeredCaster. Enabling
 * registers the caster and may switch off the asset's main-light shadows; disabling clears the
 * registration and undoes the switch if this caster made it. The matrices are computed on demand
 * and cached against the transform's version. ReadFields fills the settings from JSON, and an
 * absent field keeps its current value.
 */
#include "render/CharacterShadowCaster.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/SceneObject.h"
#include "render/CharacterShadowPass.h"
#include "render/TQRenderPipeline.h"

namespace render {

namespace {

// A resolution as a number of texels (1024) or by its enumeration name ("_1024").
bool ParseResolution(const nlohmann::json& value, ShadowResolution* out) {
  // Stays 0 for JSON that is neither number nor string; the list below has no 0, so such a value
  // is refused and *out is left untouched.
  int texels = 0;
  if (value.is_number()) {
    if (!engine::ReadJsonNumber(value, "CharacterShadowReslution", texels).empty()) return false;
  } else if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if (s.size() < 2 || s[0] != '_') return false;
    try {
      texels = std::stoi(s.substr(1));
    } catch (const std::exception&) {
      return false;
    }
  }
  for (int r : {256, 512, 1024, 2048, 4096})
    if (texels == r) {
      *out = static_cast<ShadowResolution>(r);
      return true;
    }
  return false;
}

// ReadJsonNumber answers with the reason for a failure, empty on success. Booleans take their own
// branch, so a stored 1 does not count as true.
template <class T>
void ReadValue(const nlohmann::json& fields, const char* key, T& field) {
  auto it = fields.find(key);
  if (it == fields.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean())
      field = it->get<bool>();
    else
      engine::RefuseField(std::string("\"") + key + "\" (" + it->type_name() +
                          ") is not true or false");
  } else if (std::string why = engine::ReadJsonNumber(*it, key, field); !why.empty()) {
    engine::RefuseField(why);
  }
}

}  // namespace

void CharacterShadowCaster::RegisterCaster() {
  // The largest character map the pass makes is 2048 high.
  if (CharacterShadowReslution == ShadowResolution::_4096)
    CharacterShadowReslution = ShadowResolution::_2048;
  CharacterShadowPass::registeredCaster = this;
}

void CharacterShadowCaster::OnEnable() {
  RegisterCaster();
  TQRenderPipelineAsset* asset = TQRenderPipeline::asset;
  // The flag is set only by the caster that finds the shadows on. With two casters enabled in
  // turn, the second finds them off already, keeps its flag false, and does not turn them on when
  // disabled.
  if (CloseSceneShadow && asset && asset->mainLightShadowEnable) {
    asset->mainLightShadowEnable = false;
    sceneShadowClosed = true;
  }
}

void CharacterShadowCaster::OnDisable() {
  if (sceneShadowClosed && TQRenderPipeline::asset)
    TQRenderPipeline::asset->mainLightShadowEnable = true;
  // Only the switch of this enable is undone: a later disable must not turn on shadows that
  // another caster (or the game) has switched off since.
  sceneShadowClosed = false;
  CharacterShadowPass::registeredCaster = nullptr;
}

void CharacterShadowCaster::UpdateMatrices() {
  const engine::Transform& t = transform();
  glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                    glm::scale(glm::mat4(1.0f), t.localScale());
  // Scale is inverted along with the rest, so it stretches the volume: size 5 under a local scale
  // of 2 reaches 10 world units to each side.
  lightViewMatrix = glm::inverse(world);
  // The light looks along +Z; views look down -Z.
  for (int column = 0; column < 4; ++column)
    lightViewMatrix[column][2] = -lightViewMatrix[column][2];
  lightProjMatrix = glm::ortho(-size, size, -size, size, near, far);
  matricesComputed_ = true;
  matricesVersion_ = t.version();
}

glm::mat4 CharacterShadowCaster::GetViewMatrice() {
  // This check refreshes both matrices, while GetProjMatrice returns the stored one unchecked, so
  // ask for the view first.
  if (!matricesComputed_ || transform().version() != matricesVersion_) UpdateMatrices();
  return lightViewMatrix;
}

void CharacterShadowCaster::ReadFields(const nlohmann::json& fields) {
  ReadValue(fields, "size", size);
  ReadValue(fields, "isRectangle", isRectangle);
  ReadValue(fields, "near", near);
  ReadValue(fields, "far", far);
  ReadValue(fields, "CloseSceneShadow", CloseSceneShadow);
  ReadValue(fields, "debug_LineLength", debug_LineLength);
  // 4096 is accepted here and lowered to 2048 when the caster registers.
  if (auto it = fields.find("CharacterShadowReslution"); it != fields.end()) {
    if (!ParseResolution(*it, &CharacterShadowReslution))
      engine::EngineLog::Warning(
          "CharacterShadowCaster: \"CharacterShadowReslution\" is not one of 256, 512, 1024, "
          "2048, 4096; it keeps its value");
  }
}

WRENHOLD_COMPONENT(CharacterShadowCaster);

}  // namespace render
