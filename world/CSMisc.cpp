/*
 * Prepares a dynamic font by loading a built-in text and requesting all its characters at one
 * size.
 */
#include "world/CSMisc.h"

#include <stdexcept>
#include <string>

#include "platform/gfx/Texture.h"
#include "resources/BuiltinResources.h"
#include "widgets/WidgetText.h"
#include "widgets/kit/DynamicFont.h"

namespace world {

void CSMisc::FixBrokenWord(widgets::kit::DynamicFont* font, int size) {
  if (!font) return;
  // A font that has no texture yet skips the filter setting but still gets its characters
  // requested.
  if (gfx::Texture* texture = font->texture()) texture->SetFilterMode(gfx::FilterMode::Bilinear);
  std::string text, error;
  if (!resources::BuiltinResources::LoadText(kPreChinese, &text, &error))
    throw std::runtime_error("FixBrokenWord: " + error);
  font->RequestCharactersInTexture(widgets::WidgetText::Decode(text), size);
}

}  // namespace world
