#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/Image.h"

namespace gfx {
class Texture2D;
}

namespace widgets::kit {

// The few graphics calls the toolkit's CPU side makes: PNG decoding and texture uploads.
class GpuBridge {
 public:
  // True while a graphics device runs; textures are made only then.
  static bool DeviceRunning();
  static bool DecodePng(std::span<const std::uint8_t> bytes, gfx::Image* out, std::string* error);
  static std::unique_ptr<gfx::Texture2D> MakeTexture(const gfx::Image& image,
                                                     const std::string& name);
  // Uploads the whole image again into a texture of the same size.
  static void UpdateTexture(gfx::Texture2D* texture, const gfx::Image& image);
  // Uploads the rectangle (image pixels, y from the top) of the image into the texture.
  static void UpdateTextureRegion(gfx::Texture2D* texture, const gfx::Image& image, int x, int y,
                                  int w, int h);
};

}  // namespace widgets::kit
