// An atlas description ("Atlas/<name>.json") from a downloaded package, with and without its
// decoded image.
#include <string>

#include "FuzzSupport.h"
#include "widgets/UIAtlas.h"

namespace {

void Check(const std::shared_ptr<widgets::UIAtlas>& atlas, const std::string& error) {
  fuzz::Require(atlas || !error.empty(), "an atlas or a reason");
  if (!atlas) return;
  fuzz::Require(atlas->width() > 0 && atlas->height() > 0, "an atlas has a size");
  for (const auto& [name, s] : atlas->sprites()) {
    fuzz::Require(name == s.name, "sprites are found by their names");
    // In 64 bits: the sums cannot overflow here, whatever the reader did.
    fuzz::Require(s.x >= 0 && s.y >= 0 && s.width >= 0 && s.height >= 0,
                  "sprites have no negative place or size");
    fuzz::Require(std::int64_t{s.x} + s.width <= atlas->width() &&
                      std::int64_t{s.y} + s.height <= atlas->height(),
                  "an accepted sprite lies inside its atlas");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  std::string error;
  Check(widgets::UIAtlas::Parse(text, "Atlas/a", {}, &error), error);
  // With an image the description's size must be the image's.
  gfx::Image image;
  image.width = 4;
  image.height = 4;
  image.rgba.assign(4 * 4 * 4, 255);
  error.clear();
  auto atlas = widgets::UIAtlas::Parse(text, "Atlas/a", image, &error);
  Check(atlas, error);
  if (atlas) fuzz::Require(atlas->width() == 4 && atlas->height() == 4, "the image's size");
  return 0;
}
