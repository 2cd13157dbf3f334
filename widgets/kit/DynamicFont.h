#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/gfx/Image.h"
#include "widgets/kit/GlyphSource.h"

namespace gfx {
class Texture2D;
}

namespace widgets::kit {

// A TrueType/OpenType font (TTF or the first face of a TTC) rasterised by FreeType on demand
// into one texture, glyph by glyph and size by size. When the texture is full it starts over
// empty and bumps its version, so labels print again. An engine object, so the profilers see
// each face with the bytes it holds (its texture is an object of its own).
class DynamicFont : public GlyphSource, public engine::Object {
 public:
  static constexpr int kTextureSize = 1024;
  // The shell's CJK font and the file that carries it when no package provides it.
  static constexpr const char* kDefaultFontName = "Font/simhei";
  static constexpr const char* kDefaultFontFile = engine::Application::kSystemFontFile;

  ~DynamicFont() override;

  // From the font file's bytes; null with the reason (naming `name`) on error. A texture of
  // another side than kTextureSize is for tools that read many fonts (the fuzz target).
  static std::shared_ptr<DynamicFont> FromBytes(std::vector<std::uint8_t> bytes,
                                                const std::string& name, std::string* error,
                                                int textureSize = kTextureSize);
  // Reads the font through the asset source ("<name>", "<name>.ttf", "<name>.ttc"); the
  // default font name falls back to kDefaultFontFile.
  static std::shared_ptr<DynamicFont> Load(const std::string& name, std::string* error);
  // A loaded font by name, loaded on first request (null with a log line on failure).
  static std::shared_ptr<DynamicFont> Find(const std::string& name);
  static void Register(const std::string& name, std::shared_ptr<DynamicFont> font);
  // Uploads the textures of fonts that got new glyphs (the panels call it once a frame).
  static void UploadChangedTextures();

  bool GetGlyph(char32_t c, int size, GlyphInfo* out) override;
  FontMetrics Metrics(int size) override;
  gfx::Texture* texture() override;
  unsigned version() const override { return version_; }

  // Places every character of `text` at `size` in the texture now.
  void RequestCharactersInTexture(std::u32string_view text, int size);
  const gfx::Image& atlas() const { return atlas_; }
  int textureSize() const { return textureSize_; }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }

  std::string_view TypeName() const override { return "Font"; }
  // The font file FreeType reads from, the CPU atlas and the glyph table.
  std::size_t RuntimeMemoryBytes() const override;

 private:
  struct Face;
  explicit DynamicFont(int textureSize);
  bool Rasterise(char32_t c, int size, GlyphInfo* out);
  bool Place(int w, int h, int* x, int* y);
  void StartOver();
  void MarkDirty(int x, int y, int w, int h);

  int textureSize_;
  std::vector<std::uint8_t> bytes_;  // FreeType reads the face from here
  std::unique_ptr<Face> face_;
  int faceSize_ = 0;
  std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
  gfx::Image atlas_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  unsigned version_ = 0;
  bool dirty_ = false;
  bool dirtyAll_ = false;
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;  // image pixels, y from the top
  std::unique_ptr<gfx::Texture2D> texture_;
};

}  // namespace widgets::kit
