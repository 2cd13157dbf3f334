// The font atlas: the one face, rasterised at the largest text size drawn, with the glyphs that
// texts asked for.
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/ImmediateGuiRenderer.h"
#include "platform/gui/GuiHost.h"
#include "platform/gui/internal/Host.h"

namespace gui {
namespace detail {
namespace {

constexpr float kMinAtlasPixels = 16;
// Text larger than this is drawn by enlarging the 64-pixel glyphs.
constexpr float kMaxAtlasPixels = 64;

struct Atlas {
  // The ImGui atlas uses these bytes without owning them, so they must stay in place while it
  // builds.
  std::vector<unsigned char> fontData;
  bool fontLoaded = false;
  ImVector<ImWchar> extraGlyphs;  // beyond the default ranges, in the order they appeared
  ImVector<ImWchar> ranges;       // what the atlas was built with (it keeps a pointer)
  float atlasPixels = 20;
  bool atlasDirty = true;
};

Atlas& atlasState() {
  // Created on first use and never destroyed, so it stays usable while other static objects are
  // torn down at exit.
  static Atlas* a = new Atlas();
  return *a;
}

// On false, BuildAtlas uses the built-in face. A file that cannot be opened leaves the earlier
// bytes in fontData.
bool LoadFontFile(const std::string& fontFile) {
  Atlas& h = atlasState();
  std::ifstream in(fontFile, std::ios::binary);
  if (!in) {
    engine::EngineLog::Error("GUI: cannot read the font " + fontFile +
                             "; the GUI draws with the built-in Latin face");
    return false;
  }
  h.fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !h.fontData.empty();
}

// Builds everything anew. Clear discards the atlas's fonts, so no ImFont pointer may be kept
// across this call. ImGui locks the atlas during a frame, so this has to run between frames.
void BuildAtlas() {
  Atlas& h = atlasState();
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  atlas->TexDesiredWidth = 2048;
  atlas->Flags |= ImFontAtlasFlags_NoMouseCursors;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas->GetGlyphRangesDefault());
  builder.AddText("√×…—“”‘’、。，：；！？（）【】《》");
  for (ImWchar c : h.extraGlyphs) builder.AddChar(c);
  // BuildRanges appends and ends its list with a zero; without clearing, the old zero would end
  // the list before the new ranges.
  h.ranges.clear();
  builder.BuildRanges(&h.ranges);
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.OversampleH = config.OversampleV = 1;
  config.PixelSnapH = true;
  ImFont* font = nullptr;
  if (h.fontLoaded)
    font = atlas->AddFontFromMemoryTTF(h.fontData.data(), static_cast<int>(h.fontData.size()),
                                       h.atlasPixels, &config, h.ranges.Data);
  // Reached when no face was loaded or ImGui refused it; the built-in face is added at the same
  // size.
  if (!font) {
    ImFontConfig fallback;
    fallback.SizePixels = h.atlasPixels;
    atlas->AddFontDefault(&fallback);
  }
  if (!atlas->Build()) engine::EngineLog::Error("GUI: the font atlas could not be built");
  // Comes after Build, since the texture has to show the new glyph positions.
  gfx::ImmediateGuiRenderer::RebuildFontTexture();
  h.atlasDirty = false;
}

}  // namespace

void OpenAtlas(const std::string& fontFile) {
  Atlas& h = atlasState();
  h.fontLoaded = LoadFontFile(fontFile);
  h.extraGlyphs.clear();
  h.atlasPixels = 20;
  BuildAtlas();
}

// Only marks the atlas, so the rebuild waits for GrowAtlasIfNeeded. The extra glyphs and the size
// are kept, and the new face is built with both.
void ChangeFont(const std::string& fontFile) {
  Atlas& h = atlasState();
  h.fontLoaded = LoadFontFile(fontFile);
  h.atlasDirty = true;
}

void CloseAtlas() {
  Atlas& h = atlasState();
  h.fontData.clear();
  h.extraGlyphs.clear();
  h.ranges.clear();
}

// Takes in what was gathered in State since the last call, the missing characters and the largest
// text size, and rebuilds at most once for both.
void GrowAtlasIfNeeded() {
  Atlas& h = atlasState();
  State& s = state();
  if (!s.missing.empty()) {
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    // Characters the font already has are skipped. Without a loaded face they are dropped, as the
    // built-in face is added without these ranges.
    for (ImWchar c : s.missing)
      if (h.fontLoaded && (!font || !font->FindGlyphNoFallback(c))) h.extraGlyphs.push_back(c);
    s.missing.clear();
    h.atlasDirty = true;
  }
  // Rounds up to an even size, which saves rebuilds for small changes: 23 becomes 24, and 70 is
  // held at 64. The atlas never shrinks here, so a wanted 18 leaves it at 20.
  float wanted =
      std::clamp(std::ceil(s.largestTextPixels / 2) * 2, kMinAtlasPixels, kMaxAtlasPixels);
  if (s.largestTextPixels > 0 && wanted > h.atlasPixels) {
    h.atlasPixels = wanted;
    h.atlasDirty = true;
  }
  s.largestTextPixels = 0;
  if (h.atlasDirty) BuildAtlas();
}

}  // namespace detail

using detail::state;

bool GuiHost::HasGlyph(char32_t c) {
  // The range test comes before the cast, which could otherwise cut a larger code point down to a
  // different character.
  if (!state().installed || c > 0xFFFF) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Tells whether the glyph is in the atlas now; one the face has but no text has asked for gives
  // false.
  return !atlas->Fonts.empty() && atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c));
}

float GuiHost::atlasPixelSize() {
  return detail::atlasState().atlasPixels;
}

}  // namespace gui
