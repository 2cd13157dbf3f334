#include "widgets/UISprite.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "widgets/kit/Fields.h"

namespace widgets {

WRENHOLD_COMPONENT(UISprite);

void UISprite::SetAtlas(std::shared_ptr<UIAtlas> atlas) {
  if (atlas == mAtlas) return;
  mAtlas = std::move(atlas);
  // Kept in step with the pointer: after setting a null atlas, a leftover name would make
  // ResolvedAtlas look the old one up again.
  mAtlasName = mAtlas ? mAtlas->name() : std::string();
  InvalidateBatch();
}

void UISprite::SetSpriteName(const std::string& name) {
  if (name == mSpriteName) return;
  mSpriteName = name;
  MarkAsChanged();
}

void UISprite::SetType(Type t) {
  if (t == mType) return;
  mType = t;
  MarkAsChanged();
}

void UISprite::SetFillAmount(float amount) {
  // Clamped before the comparison, so 1.5 on a full sprite compares as 1 and causes no refill.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == mFillAmount) return;
  mFillAmount = amount;
  MarkAsChanged();
}

std::shared_ptr<UIAtlas> UISprite::atlas() const {
  ResolvedAtlas();
  return mAtlas;
}

// Const, but it caches through the mutable members. After a failed lookup the sprite stays without
// an atlas until SetAtlas or ReadFields supplies one.
const UIAtlas* UISprite::ResolvedAtlas() const {
  if (!mAtlas && !mAtlasName.empty()) {
    mAtlas = UIAtlas::Find(mAtlasName);
    if (!mAtlas) mAtlasName.clear();  // logged once, not every frame
  }
  return mAtlas.get();
}

const UISpriteData* UISprite::GetAtlasSprite() const {
  const UIAtlas* a = ResolvedAtlas();
  return a ? a->GetSprite(mSpriteName) : nullptr;
}

// Borders of 12 and 10 raise a base minimum of 2 to 22.
int UISprite::minWidth() const {
  const UISpriteData* s = mType == Type::Sliced ? GetAtlasSprite() : nullptr;
  return s ? std::max(UIWidget::minWidth(), s->borderLeft + s->borderRight) : UIWidget::minWidth();
}

int UISprite::minHeight() const {
  const UISpriteData* s = mType == Type::Sliced ? GetAtlasSprite() : nullptr;
  return s ? std::max(UIWidget::minHeight(), s->borderBottom + s->borderTop)
           : UIWidget::minHeight();
}

gfx::Texture* UISprite::mainTexture() const {
  const UIAtlas* a = ResolvedAtlas();
  return a ? a->texture() : nullptr;
}

void UISprite::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  const UISpriteData* s = GetAtlasSprite();
  // SetDimensions applies no minimum of its own, hence the floor of 2 here.
  if (s && mType != Type::Sliced) SetDimensions(std::max(s->width, 2), std::max(s->height, 2));
}

void UISprite::ReadFields(const nlohmann::json& fields) {
  UIWidget::ReadFields(fields);
  widgets::kit::ReadField(fields, "atlas", mAtlasName);
  widgets::kit::ReadField(fields, "spriteName", mSpriteName);
  widgets::kit::ReadEnum(fields, "type", mType);
  widgets::kit::ReadEnum(fields, "fillDirection", fillDirection);
  widgets::kit::ReadField(fields, "fillAmount", mFillAmount);
  widgets::kit::ReadField(fields, "fillCenter", fillCenter);
}

void UISprite::OnFill(widgets::kit::UIGeometry& g) {
  const UISpriteData* s = GetAtlasSprite();
  if (!s) return;
  float W = static_cast<float>(mAtlas->width()), H = static_cast<float>(mAtlas->height());
  // UVs: v = 0 is the bottom row of the image.
  glm::vec2 uv0(s->x / W, 1.0f - (s->y + s->height) / H);
  glm::vec2 uv1((s->x + s->width) / W, 1.0f - s->y / H);
  glm::vec4 rect = drawingDimensions();
  glm::vec4 c = drawingColor();
  if (mType == Type::Sliced && s->hasBorder()) {
    FillSliced(g, *s, rect);
    return;
  }
  if (mType == Type::Filled) {
    if (fillDirection == FillDirection::Horizontal) {
      rect.z = rect.x + (rect.z - rect.x) * mFillAmount;
      uv1.x = uv0.x + (uv1.x - uv0.x) * mFillAmount;
    } else {
      rect.w = rect.y + (rect.w - rect.y) * mFillAmount;
      uv1.y = uv0.y + (uv1.y - uv0.y) * mFillAmount;
    }
  }
  if (mType != Type::Sliced) {
    // A cropped draw region crops the picture too.
    glm::vec2 du = uv1 - uv0;
    glm::vec2 a = uv0 + du * glm::vec2(drawRegion.x, drawRegion.y);
    glm::vec2 b = uv0 + du * glm::vec2(drawRegion.z, drawRegion.w);
    if (mType == Type::Filled) b = uv1;
    uv0 = a;
    uv1 = b;
  }
  if (rect.z <= rect.x || rect.w <= rect.y) return;
  g.AddQuad({rect.x, rect.y}, {rect.z, rect.w}, uv0, uv1, c);
}

void UISprite::FillSliced(widgets::kit::UIGeometry& g, const UISpriteData& s, glm::vec4 rect) {
  float W = static_cast<float>(mAtlas->width()), H = static_cast<float>(mAtlas->height());
  float w = rect.z - rect.x, h = rect.w - rect.y;
  if (w <= 0 || h <= 0) return;
  float bl = static_cast<float>(s.borderLeft), br = static_cast<float>(s.borderRight);
  float bb = static_cast<float>(s.borderBottom), bt = static_cast<float>(s.borderTop);
  // Too small for its borders: the borders shrink together.
  if (bl + br > w) {
    float f = w / (bl + br);
    bl *= f;
    br *= f;
  }
  if (bb + bt > h) {
    float f = h / (bb + bt);
    bb *= f;
    bt *= f;
  }
  float xs[4] = {rect.x, rect.x + bl, rect.z - br, rect.z};
  float ys[4] = {rect.y, rect.y + bb, rect.w - bt, rect.w};
  float u0 = s.x / W, u3 = (s.x + s.width) / W;
  float v0 = 1.0f - (s.y + s.height) / H, v3 = 1.0f - s.y / H;
  float us[4] = {u0, (s.x + s.borderLeft) / W, (s.x + s.width - s.borderRight) / W, u3};
  float vs[4] = {v0, 1.0f - (s.y + s.height - s.borderBottom) / H, 1.0f - (s.y + s.borderTop) / H,
                 v3};
  glm::vec4 c = drawingColor();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
      g.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
    }
}

}  // namespace widgets
