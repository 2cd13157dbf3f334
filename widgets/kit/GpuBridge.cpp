#include "widgets/kit/GpuBridge.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <vector>

namespace widgets::kit {

bool GpuBridge::DeviceRunning() {
  return gfx::Device::started();
}

bool GpuBridge::DecodePng(std::span<const std::uint8_t> bytes, gfx::Image* out,
                          std::string* error) {
  return gfx::DecodePng(bytes, out, error);
}

std::unique_ptr<gfx::Texture2D> GpuBridge::MakeTexture(const gfx::Image& image,
                                                       const std::string& name) {
  if (!gfx::Device::started() || image.empty()) return nullptr;
  auto texture =
      std::make_unique<gfx::Texture2D>(image.width, image.height, gfx::TextureFormat::RGBA32, name);
  // Clamped: sprites sit next to each other in an atlas and must not wrap into the far edge.
  texture->SetWrapMode(gfx::TextureWrapMode::Clamp);
  texture->SetFilterMode(gfx::FilterMode::Bilinear);
  texture->LoadImage(image);
  return texture;
}

void GpuBridge::UpdateTexture(gfx::Texture2D* texture, const gfx::Image& image) {
  if (texture && gfx::Device::started()) texture->LoadImage(image);
}

void GpuBridge::UpdateTextureRegion(gfx::Texture2D* texture, const gfx::Image& image, int x, int y,
                                    int w, int h) {
  if (!texture || !gfx::Device::started() || w <= 0 || h <= 0) return;
  // Texture rows run bottom-up: the region's first row is the image's lowest one.
  static std::vector<std::uint8_t> rows;  // kept: the same regions come back every frame
  rows.resize(static_cast<std::size_t>(w) * h * 4);
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* src = image.At(x, y + h - 1 - r);
    std::copy(src, src + w * 4, rows.data() + static_cast<std::size_t>(r) * w * 4);
  }
  texture->UpdateRegion(x, image.height - (y + h), w, h, rows);
}

}  // namespace widgets::kit
