#include "widgets/kit/DynamicFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Texture.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/GpuBridge.h"

namespace widgets::kit {
namespace {
FT_Library Library() {
  // Runs once; a failed start stays null, and FromBytes reports it on each attempt.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

struct Registry {
  std::map<std::string, std::shared_ptr<DynamicFont>, std::less<>> byName;
  // Every font alive, registered or not: a font replaced under its name still prints the
  // labels that hold it, and their new glyphs must reach its texture.
  std::vector<DynamicFont*> alive;
};
Registry& registry() {
  static auto* r = new Registry();
  return *r;
}

// Size in the high 32 bits and character in the low 32, so each size of a character is a separate
// entry: 'A' (0x41) at size 16 gives 0x1000000041.
std::uint64_t Key(char32_t c, int size) {
  return (static_cast<std::uint64_t>(size) << 32) | static_cast<std::uint64_t>(c);
}

constexpr int kPadding = 1;  // empty texels between glyphs, so bilinear reads stay inside

// Every texel white without coverage: one texel, then copies that double (the texture is
// 4 MiB, cleared for each face and whenever it starts over).
void ClearToWhite(std::vector<std::uint8_t>& rgba) {
  if (rgba.size() < 4) return;
  const std::uint8_t texel[4] = {255, 255, 255, 0};
  std::copy_n(texel, 4, rgba.begin());
  for (std::size_t done = 4; done < rgba.size(); done *= 2)
    std::copy_n(rgba.begin(), std::min(done, rgba.size() - done), rgba.begin() + done);
}

// A rendered glyph as one coverage byte a texel. Outlines come that way; bitmap strikes (BDF,
// embedded bitmaps) come as one bit a texel and colour glyphs as BGRA, and are converted.
class Coverage {
 public:
  explicit Coverage(const FT_Bitmap& rendered) : bitmap_(&rendered) {
    FT_Bitmap_Init(&converted_);
    if (rendered.width == 0 || rendered.rows == 0) return;  // nothing to draw
    if (!rendered.buffer) {
      bitmap_ = nullptr;
      return;
    }
    if (rendered.pixel_mode == FT_PIXEL_MODE_GRAY && rendered.num_grays == 256) return;
    if (FT_Bitmap_Convert(Library(), &rendered, &converted_, 1) != 0 || converted_.num_grays < 2) {
      bitmap_ = nullptr;
      return;
    }
    const unsigned top = converted_.num_grays - 1;
    for (unsigned row = 0; row < converted_.rows; ++row) {
      unsigned char* p = converted_.buffer + static_cast<std::ptrdiff_t>(row) * converted_.pitch;
      for (unsigned col = 0; col < converted_.width; ++col)
        p[col] = static_cast<unsigned char>(std::min(255u, p[col] * 255u / top));
    }
    bitmap_ = &converted_;
  }
  ~Coverage() { FT_Bitmap_Done(Library(), &converted_); }
  Coverage(const Coverage&) = delete;
  Coverage& operator=(const Coverage&) = delete;

  bool ok() const { return bitmap_ != nullptr; }
  int width() const { return static_cast<int>(bitmap_->width); }
  int rows() const { return static_cast<int>(bitmap_->rows); }
  // Row 0 is the top one; a negative pitch stores the rows bottom-up.
  const unsigned char* Row(int row) const {
    const int pitch = bitmap_->pitch;
    return pitch >= 0 ? bitmap_->buffer + static_cast<std::ptrdiff_t>(row) * pitch
                      : bitmap_->buffer + static_cast<std::ptrdiff_t>(rows() - 1 - row) * -pitch;
  }

 private:
  const FT_Bitmap* bitmap_;
  FT_Bitmap converted_;
};
}  // namespace

// Closes the face when destroyed. In DynamicFont, face_ is declared after bytes_, so it goes
// first, while the buffer it reads from still exists.
struct DynamicFont::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

DynamicFont::DynamicFont(int textureSize)
    : textureSize_(textureSize), atlas_(textureSize, textureSize) {
  registry().alive.push_back(this);
}
DynamicFont::~DynamicFont() {
  auto& alive = registry().alive;
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

std::size_t DynamicFont::RuntimeMemoryBytes() const {
  // One node per glyph (key, value, link) and the bucket array.
  constexpr std::size_t kGlyphNode = sizeof(std::uint64_t) + sizeof(GlyphInfo) + 2 * sizeof(void*);
  return sizeof(*this) + name().capacity() + bytes_.capacity() + atlas_.rgba.capacity() +
         glyphs_.size() * kGlyphNode + glyphs_.bucket_count() * sizeof(void*);
}

std::shared_ptr<DynamicFont> DynamicFont::FromBytes(std::vector<std::uint8_t> bytes,
                                                    const std::string& name, std::string* error,
                                                    int textureSize) {
  if (!Library()) {
    if (error) *error = "font '" + name + "': FreeType did not start";
    return nullptr;
  }
  std::shared_ptr<DynamicFont> font(new DynamicFont(textureSize));
  font->SetName(name);
  font->bytes_ = std::move(bytes);
  font->face_ = std::make_unique<Face>();
  FT_Error e = FT_New_Memory_Face(Library(), font->bytes_.data(),
                                  static_cast<FT_Long>(font->bytes_.size()), 0, &font->face_->face);
  if (e != 0 || !font->face_->face) {
    font->face_->face = nullptr;
    if (error)
      *error = "font '" + name + "': not a font file FreeType can read (error " +
               std::to_string(e) + ")";
    return nullptr;
  }
  // The glyph texture is white; coverage goes into alpha.
  ClearToWhite(font->atlas_.rgba);
  return font;
}

std::shared_ptr<DynamicFont> DynamicFont::Load(const std::string& name, std::string* error) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  // Only the plain name's failure is kept for the message; the attempts with an extension fail
  // silently.
  for (const char* ext : {"", ".ttf", ".ttc"})
    if (AssetSource::Read(name + ext, &bytes, ext[0] ? nullptr : &why))
      return FromBytes(std::move(bytes), name, error);
  if (name == kDefaultFontName && AssetSource::ReadFile(kDefaultFontFile, &bytes, &why))
    return FromBytes(std::move(bytes), name, error);
  if (error) *error = "font '" + name + "': " + why;
  return nullptr;
}

// A failed load is not remembered, so the next request for the name tries again and logs again.
std::shared_ptr<DynamicFont> DynamicFont::Find(const std::string& name) {
  auto& r = registry().byName;
  if (auto it = r.find(name); it != r.end()) return it->second;
  std::string error;
  auto font = Load(name, &error);
  if (!font) {
    engine::EngineLog::Error(error);
    return nullptr;
  }
  r[name] = font;
  return font;
}

void DynamicFont::Register(const std::string& name, std::shared_ptr<DynamicFont> font) {
  registry().byName[name] = std::move(font);
}

void DynamicFont::UploadChangedTextures() {
  for (DynamicFont* font : registry().alive) {
    DynamicFont& f = *font;
    // A font without a texture keeps its mark; texture() will create the texture from the whole
    // atlas and clear it.
    if (!f.dirty_ || !f.texture_) continue;
    if (f.dirtyAll_)
      GpuBridge::UpdateTexture(f.texture_.get(), f.atlas_);
    else
      GpuBridge::UpdateTextureRegion(f.texture_.get(), f.atlas_, f.dirtyX0_, f.dirtyY0_,
                                     f.dirtyX1_ - f.dirtyX0_, f.dirtyY1_ - f.dirtyY0_);
    f.dirty_ = f.dirtyAll_ = false;
  }
}

// Grows one bounding rectangle over all changes since the last upload. The first change after an
// upload replaces the old rectangle, since its bounds are stale by then.
void DynamicFont::MarkDirty(int x, int y, int w, int h) {
  if (!dirty_) {
    dirtyX0_ = x, dirtyY0_ = y, dirtyX1_ = x + w, dirtyY1_ = y + h;
  } else {
    dirtyX0_ = std::min(dirtyX0_, x), dirtyY0_ = std::min(dirtyY0_, y);
    dirtyX1_ = std::max(dirtyX1_, x + w), dirtyY1_ = std::max(dirtyY1_, y + h);
  }
  dirty_ = true;
}

// Created on the first call made while a device runs; before that the result is null and glyphs
// gather in the CPU atlas.
gfx::Texture* DynamicFont::texture() {
  if (!texture_ && GpuBridge::DeviceRunning()) {
    texture_ = GpuBridge::MakeTexture(atlas_, name());
    dirty_ = dirtyAll_ = false;
  }
  return texture_.get();
}

// With ascender 1900, descender -500 and size 16, the ascent is round(16 * 1900 / 2400) = 13 and
// the descent the remaining 3, so the two always add up to the size.
FontMetrics DynamicFont::Metrics(int size) {
  FT_Face f = face_->face;
  // Scaled so that ascent and descent together span the font size.
  float asc = static_cast<float>(f->ascender), desc = static_cast<float>(-f->descender);
  float total = asc + desc > 0 ? asc + desc : 1.0f;
  float ascent = std::round(size * asc / total);
  return {ascent, static_cast<float>(size) - ascent};
}

// Failures are not stored, so a character that could not be rendered is tried again on the next
// request.
bool DynamicFont::GetGlyph(char32_t c, int size, GlyphInfo* out) {
  if (size <= 0) return false;
  auto it = glyphs_.find(Key(c, size));
  if (it != glyphs_.end()) {
    *out = it->second;
    return true;
  }
  if (!Rasterise(c, size, out)) return false;
  glyphs_[Key(c, size)] = *out;
  return true;
}

void DynamicFont::RequestCharactersInTexture(std::u32string_view text, int size) {
  GlyphInfo g;
  for (char32_t c : text) GetGlyph(c, size, &g);
}

bool DynamicFont::Rasterise(char32_t c, int size, GlyphInfo* out) {
  FT_Face f = face_->face;
  if (faceSize_ != size) {
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size)) != 0) return false;
    faceSize_ = size;
  }
  if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0) return false;
  // A glyph larger than the texture could not be placed: it is not rendered either, since a
  // damaged face can make FreeType fill gigabytes for one.
  if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&f->glyph->outline, &box);
    const FT_Pos limit = static_cast<FT_Pos>(textureSize_) * 64;
    if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit) return false;
  }
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const Coverage bm(f->glyph->bitmap);
  if (!bm.ok()) return false;
  int w = bm.width(), h = bm.rows();
  *out = GlyphInfo();
  out->advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
  if (w == 0 || h == 0) return true;  // a space: an advance and nothing to draw
  int x = 0, y = 0;
  if (!Place(w, h, &x, &y)) {
    StartOver();  // full: the glyphs of the current text come back as they are asked for
    if (!Place(w, h, &x, &y)) return false;
  }
  for (int row = 0; row < h; ++row) {
    const unsigned char* src = bm.Row(row);
    for (int col = 0; col < w; ++col) atlas_.At(x + col, y + row)[3] = src[col];
  }
  MarkDirty(x, y, w, h);
  float left = static_cast<float>(f->glyph->bitmap_left),
        top = static_cast<float>(f->glyph->bitmap_top);
  out->v0 = {left, top - h};
  out->v1 = {left + w, top};
  // The image is top-down and a texture's v = 0 is its bottom row.
  float S = static_cast<float>(textureSize_);
  out->uv0 = {x / S, 1.0f - (y + h) / S};
  out->uv1 = {(x + w) / S, 1.0f - y / S};
  return true;
}

bool DynamicFont::Place(int w, int h, int* x, int* y) {
  if (w + 2 * kPadding > textureSize_ || h + 2 * kPadding > textureSize_) return false;
  if (penX_ + w + kPadding > textureSize_) {
    penX_ = kPadding;
    penY_ += rowHeight_ + kPadding;
    rowHeight_ = 0;
  }
  if (penY_ + h + kPadding > textureSize_) return false;
  *x = penX_;
  *y = penY_;
  penX_ += w + kPadding;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

void DynamicFont::StartOver() {
  glyphs_.clear();
  ClearToWhite(atlas_.rgba);
  penX_ = penY_ = kPadding;
  rowHeight_ = 0;
  ++version_;
  dirty_ = dirtyAll_ = true;
}

}  // namespace widgets::kit
