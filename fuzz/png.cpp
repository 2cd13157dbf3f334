// A PNG image from a package (textures, atlas pages), decoded by the graphics layer over stb. A
// decoded image is whole (width x height RGBA pixels), and encoded again it decodes to the same
// pixels; a refused one says why.
#include <vector>

#include "FuzzSupport.h"
#include "platform/gfx/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gfx::Image image;
  std::string error;
  if (!gfx::DecodePng({data, size}, &image, &error)) {
    fuzz::Require(!error.empty(), "a refused image says why");
    return 0;
  }
  fuzz::Require(image.width > 0 && image.height > 0 &&
                    image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4,
                "a decoded image is whole");
  std::vector<std::uint8_t> png;
  fuzz::Require(gfx::EncodePng(image, &png, &error), "a decoded image encodes");
  gfx::Image again;
  fuzz::Require(gfx::DecodePng(png, &again, &error), "an encoded image decodes");
  fuzz::Require(
      again.width == image.width && again.height == image.height && again.rgba == image.rgba,
      "image round trip");
  return 0;
}
