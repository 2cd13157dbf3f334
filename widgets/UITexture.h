#pragma once

#include <string>

#include "platform/engine/Object.h"
#include "platform/gfx/Texture.h"
#include "widgets/kit/UIWidget.h"

namespace widgets {

// A widget that draws a whole texture (or the part `uvRect` picks).
class UITexture : public kit::UIWidget {
 public:
  // The texture; one named by a template is loaded on first use.
  gfx::Texture* mainTexture() const override;
  void SetMainTexture(gfx::Texture* texture);
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height in UV units

  // Takes the texture's size.
  void MakePixelPerfect() override;
  void ReadFields(const nlohmann::json& fields) override;

 protected:
  void OnFill(widgets::kit::UIGeometry& geometry) override;

 private:
  mutable engine::ObjectRef<gfx::Texture> mTexture;
  mutable std::string mTextureName;  // from a template
};

// Textures loaded by name through the asset source (PNG), kept for the process.
class TextureCache {
 public:
  // Null (with a log line naming it) when it cannot be read or no graphics device runs.
  static gfx::Texture* Find(const std::string& name);
  static void Clear();
};

}  // namespace widgets
