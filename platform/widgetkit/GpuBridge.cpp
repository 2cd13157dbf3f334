/*
 * Passes PNG decoding and texture work on to the graphics layer, and skips the texture work while
 * no graphics device is running.
 */
#include "platform/widgetkit/GpuBridge.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Texture.h"

namespace widgetkit {

bool GpuBridge::DeviceRunning() {
  return gfx::Device::started();
}

bool GpuBridge::DecodePng(std::span<const std::uint8_t> bytes, gfx::Image* out,
                          std::string* error) {
  return gfx::DecodePng(bytes, out, error);
}

std::unique_ptr<gfx::Texture2D> GpuBridge::MakeTexture(const gfx::Image& image,
                                                       const std::string& name) {
  // Callers must expect null, both before the device has started and for an image without pixels.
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
  // A null texture is ignored, so the result of a failed MakeTexture can be passed in as it is.
  if (texture && gfx::Device::started()) texture->LoadImage(image);
}

}  // namespace widgetkit
