#include "widgets/UITexture.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/GpuBridge.h"

namespace widgets {
namespace {
std::map<std::string, std::unique_ptr<gfx::Texture2D>>& textures() {
  // Never deleted, so static destruction at exit does not release the textures.
  static auto* m = new std::map<std::string, std::unique_ptr<gfx::Texture2D>>();
  return *m;
}
}  // namespace

WRENHOLD_COMPONENT(UITexture);

gfx::Texture* UITexture::mainTexture() const {
  if (!mTexture && !mTextureName.empty()) {
    mTexture = TextureCache::Find(mTextureName);
    mTextureName.clear();  // one attempt: a missing texture is logged once
  }
  return mTexture.get();
}

void UITexture::SetMainTexture(gfx::Texture* texture) {
  // Dropped before the comparison: otherwise setting null would leave a waiting name to be loaded
  // later.
  mTextureName.clear();
  if (mTexture.get() == texture) return;
  mTexture = texture;
  InvalidateBatch();
}

void UITexture::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  if (gfx::Texture* t = mainTexture())
    SetDimensions(static_cast<int>(t->width() * uvRect.z),
                  static_cast<int>(t->height() * uvRect.w));
}

void UITexture::ReadFields(const nlohmann::json& fields) {
  UIWidget::ReadFields(fields);
  widgets::kit::ReadField(fields, "texture", mTextureName);
  widgets::kit::ReadField(fields, "uvRect", uvRect);
}

void UITexture::OnFill(widgets::kit::UIGeometry& g) {
  if (!mainTexture()) return;
  glm::vec4 rect = drawingDimensions();
  if (rect.z <= rect.x || rect.w <= rect.y) return;
  glm::vec2 uv0(uvRect.x + uvRect.z * drawRegion.x, uvRect.y + uvRect.w * drawRegion.y);
  glm::vec2 uv1(uvRect.x + uvRect.z * drawRegion.z, uvRect.y + uvRect.w * drawRegion.w);
  g.AddQuad({rect.x, rect.y}, {rect.z, rect.w}, uv0, uv1, drawingColor());
}

gfx::Texture* TextureCache::Find(const std::string& name) {
  auto& m = textures();
  if (auto it = m.find(name); it != m.end()) return it->second.get();
  std::vector<std::uint8_t> bytes;
  std::string error;
  gfx::Image image;
  std::string file = name.ends_with(".png") ? name : name + ".png";
  if (!widgets::kit::AssetSource::Read(file, &bytes, &error) ||
      !widgets::kit::GpuBridge::DecodePng(bytes, &image, &error)) {
    engine::EngineLog::Error("texture '" + name + "': " + error);
    return nullptr;
  }
  auto texture = widgets::kit::GpuBridge::MakeTexture(image, name);
  if (!texture) {
    engine::EngineLog::Error("texture '" + name + "': no graphics device");
    return nullptr;
  }
  return (m[name] = std::move(texture)).get();
}

void TextureCache::Clear() {
  textures().clear();
}

}  // namespace widgets
