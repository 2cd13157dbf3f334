#pragma once

#include <memory>
#include <string>

#include "widgets/UIAtlas.h"
#include "widgets/kit/UIWidget.h"

namespace widgets {

// A sprite of an atlas: drawn whole (Simple), with unscaled borders (Sliced), or cut to a
// fill amount (Filled).
class UISprite : public kit::UIWidget {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillDirection { Horizontal = 0, Vertical = 1 };

  // The atlas; one named by a template is looked up on first use.
  std::shared_ptr<UIAtlas> atlas() const;
  void SetAtlas(std::shared_ptr<UIAtlas> atlas);
  const std::string& spriteName() const { return mSpriteName; }
  void SetSpriteName(const std::string& name);
  Type type() const { return mType; }
  void SetType(Type t);
  float fillAmount() const { return mFillAmount; }
  void SetFillAmount(float amount);
  FillDirection fillDirection = FillDirection::Horizontal;
  bool fillCenter = true;

  // The sprite's data in the atlas, or null.
  const UISpriteData* GetAtlasSprite() const;

  // A sliced sprite is never smaller than its borders.
  int minWidth() const override;
  int minHeight() const override;
  gfx::Texture* mainTexture() const override;
  // Simple and filled sprites take the sprite's size.
  void MakePixelPerfect() override;

  void ReadFields(const nlohmann::json& fields) override;

 protected:
  void OnFill(widgets::kit::UIGeometry& geometry) override;

 private:
  void FillSliced(widgets::kit::UIGeometry& g, const UISpriteData& s, glm::vec4 rect);

  const UIAtlas* ResolvedAtlas() const;

  mutable std::shared_ptr<UIAtlas> mAtlas;
  mutable std::string mAtlasName;  // from a template
  std::string mSpriteName;
  Type mType = Type::Simple;
  float mFillAmount = 1.0f;
};

}  // namespace widgets
