#include "widgets/UILabel.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "widgets/kit/Fields.h"

namespace widgets {
namespace {
// Every backslash followed by n becomes one line break.
std::string ConvertLineBreaks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Other backslashes, and one at the very end, are copied as they are.
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Gives text() something that outlives the call to refer to when no text is set.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

// Directions in which the effect copies are moved, multiplied by effectDistance in OnFill. With y
// upwards, {1, -1} is right and down.
constexpr glm::vec2 kShadow[] = {{1, -1}};
constexpr glm::vec2 kOutline[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr glm::vec2 kOutline8[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                                   {1, 0}, {-1, 0}, {0, 1},  {0, -1}};
}  // namespace

WRENHOLD_COMPONENT(UILabel);

const std::string& UILabel::text() const {
  return mText ? *mText : Empty();
}

void UILabel::SetText(std::optional<std::string_view> value) {
  // The stored text is the converted one, so a value with "\n" never equals it.
  if (value.has_value() == mText.has_value() && (!value || *value == *mText)) return;
  // A null value and an empty one clear the label alike, to an empty string. A label whose text
  // was not set before stays unset and is not marked.
  if (!value || value->empty()) {
    if (mText && !mText->empty()) {
      mText = std::string();
      MarkAsChanged();
      ProcessAndRequest();
    }
  } else {
    mText = ConvertLineBreaks(*value);
    // Mark first, then process: ProcessText clears the flag, and the other order would leave it
    // set and lay the text out again in the next fill. Without a font the flag stays set until one
    // is there.
    MarkAsChanged();
    ProcessAndRequest();
  }
  if (autoResizeBoxCollider) ResizeCollider();
}

void UILabel::SetFontSize(int size) {
  size = std::clamp(size, 0, 256);
  if (size == mFontSize) return;
  mFontSize = size;
  MarkAsChanged();
  ProcessAndRequest();
}

void UILabel::SetOverflow(Overflow o) {
  if (o == mOverflow) return;
  mOverflow = o;
  // No layout here; the flag makes the next OnFill do it.
  MarkAsChanged();
}

std::shared_ptr<widgets::kit::DynamicFont> UILabel::trueTypeFont() const {
  if (!mFont && !mFontName.empty()) {
    mFont = widgets::kit::DynamicFont::Find(mFontName);
    mFontName.clear();  // a missing font is reported once
  }
  return mFont;
}

void UILabel::SetTrueTypeFont(std::shared_ptr<widgets::kit::DynamicFont> font) {
  mFontName.clear();
  if (font == mFont) return;
  mFont = std::move(font);
  InvalidateBatch();
  MarkAsChanged();
}

std::shared_ptr<UIFont> UILabel::bitmapFont() const {
  if (!mBitmapFont && !mBitmapFontName.empty()) {
    mBitmapFont = UIFont::Find(mBitmapFontName);
    mBitmapFontName.clear();
  }
  return mBitmapFont;
}

void UILabel::SetBitmapFont(std::shared_ptr<UIFont> font) {
  mBitmapFontName.clear();
  if (font == mBitmapFont) return;
  mBitmapFont = std::move(font);
  InvalidateBatch();
  MarkAsChanged();
}

widgets::kit::GlyphSource* UILabel::activeFont() const {
  if (auto b = bitmapFont()) return b.get();
  return trueTypeFont().get();
}

void UILabel::MarkAsChanged() {
  mShouldBeProcessed = true;
  UIWidget::MarkAsChanged();
}

void UILabel::ProcessAndRequest() {
  if (activeFont()) ProcessText();
}

// With ResizeFreely the text decides the width in ProcessText, so the width is reported as not
// free to be set from outside.
bool UILabel::isAnchoredHorizontally() const {
  return UIWidget::isAnchoredHorizontally() || mOverflow == Overflow::ResizeFreely;
}

bool UILabel::isAnchoredVertically() const {
  return UIWidget::isAnchoredVertically() || mOverflow == Overflow::ResizeFreely ||
         mOverflow == Overflow::ResizeHeight;
}

gfx::Texture* UILabel::mainTexture() const {
  widgets::kit::GlyphSource* f = activeFont();
  return f ? f->texture() : nullptr;
}

void UILabel::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  ProcessAndRequest();
}

void UILabel::OnCreate() {
  UIWidget::OnCreate();
  mShouldBeProcessed = true;
}

void UILabel::OnUpdate() {
  UIWidget::OnUpdate();
  // The font started its texture over: the glyph coordinates are stale.
  widgets::kit::GlyphSource* f = activeFont();
  if (f && f->version() != mFontVersion.value) MarkAsChanged();
}

void UILabel::ReadFields(const nlohmann::json& fields) {
  UIWidget::ReadFields(fields);
  std::string text;
  if (fields.is_object() && fields.contains("text")) {
    widgets::kit::ReadField(fields, "text", text);
    mText = ConvertLineBreaks(text);
  }
  widgets::kit::ReadField(fields, "font", mFontName);
  widgets::kit::ReadField(fields, "bitmapFont", mBitmapFontName);
  widgets::kit::ReadField(fields, "fontSize", mFontSize);
  widgets::kit::ReadEnum(fields, "overflowMethod", mOverflow);
  widgets::kit::ReadEnum(fields, "effectStyle", effectStyle);
  widgets::kit::ReadColor(fields, "effectColor", effectColor);
  widgets::kit::ReadField(fields, "effectDistance", effectDistance);
  widgets::kit::ReadEnum(fields, "alignment", alignment);
  widgets::kit::ReadField(fields, "spacingX", spacingX);
  widgets::kit::ReadField(fields, "spacingY", spacingY);
  widgets::kit::ReadField(fields, "maxLineCount", maxLineCount);
  widgets::kit::ReadField(fields, "supportEncoding", supportEncoding);
  mShouldBeProcessed = true;
}

void UILabel::PrintAt(int size, float maxWidth, int maxLines) {
  TextSettings s;
  s.font = activeFont();
  s.fontSize = size;
  s.spacingX = spacingX;
  s.spacingY = spacingY;
  s.maxWidth = maxWidth;
  s.maxLines = maxLines;
  s.encoding = supportEncoding;
  WidgetText::Print(WidgetText::Decode(text()), s, &*mLayout);
  // Kept because ShrinkContent may settle on a size below mFontSize, and a repeated print must use
  // that one.
  mPrintedSize = size;
}

void UILabel::ProcessText() {
  widgets::kit::GlyphSource* font = activeFont();
  if (!font) return;
  mShouldBeProcessed = false;
  unsigned version = font->version();
  float width = static_cast<float>(mWidth);
  int lines = maxLineCount;
  switch (mOverflow) {
    case Overflow::ResizeFreely:
      PrintAt(mFontSize, 0.0f, lines);
      break;
    case Overflow::ResizeHeight:
      PrintAt(mFontSize, width, lines);
      break;
    case Overflow::ClampContent: {
      int step = std::max(1, mFontSize + spacingY);
      int fit = std::max(1, (mHeight + spacingY) / step);
      PrintAt(mFontSize, width, lines > 0 ? std::min(lines, fit) : fit);
      break;
    }
    case Overflow::ShrinkContent:
      // The largest size at which everything fits the rectangle.
      for (int size = mFontSize; size >= 1; --size) {
        PrintAt(size, width, lines);
        if (mLayout->fits && mLayout->size.y <= mHeight) break;
      }
      break;
  }
  // Rasterising may have made the font start its texture over: print once more with the new
  // coordinates.
  if (font->version() != version)
    PrintAt(mPrintedSize.value, mOverflow == Overflow::ResizeFreely ? 0.0f : width,
            mOverflow == Overflow::ClampContent ? mLayout->lineCount() : lines);
  mFontVersion = font->version();

  int w = mWidth, h = mHeight;
  if (mOverflow == Overflow::ResizeFreely) {
    w = std::max(minWidth(), static_cast<int>(std::ceil(mLayout->size.x)));
    h = std::max(minHeight(), static_cast<int>(std::ceil(mLayout->size.y)));
  } else if (mOverflow == Overflow::ResizeHeight) {
    h = std::max(minHeight(), static_cast<int>(std::ceil(mLayout->size.y)));
  }
  if (w != mWidth || h != mHeight) {
    // The label sizes itself: no aspect rule applies and no re-processing follows.
    mWidth = w;
    mHeight = h;
    if (keepAspectRatio == AspectRatioSource::Free && h != 0)
      aspectRatio = static_cast<float>(w) / static_cast<float>(h);
    if (autoResizeBoxCollider) ResizeCollider();
  }
  mChanged = true;
}

void UILabel::OnFill(widgets::kit::UIGeometry& g) {
  if (mShouldBeProcessed) ProcessText();
  widgets::kit::GlyphSource* font = activeFont();
  if (!font || mLayout->glyphs.empty()) return;
  glm::vec4 rect = drawingDimensions();
  glm::vec2 piv = pivotOffset();
  float align = alignment == Alignment::Automatic ? piv.x
                : alignment == Alignment::Left    ? 0.0f
                : alignment == Alignment::Center  ? 0.5f
                                                  : 1.0f;
  float boxW = rect.z - rect.x, boxH = rect.w - rect.y;
  float top = std::floor(rect.w - (boxH - mLayout->size.y) * (1.0f - piv.y));
  glm::vec4 tint = drawingColor();

  auto emit = [&](glm::vec2 offset, const glm::vec4* effect) {
    for (const PrintedGlyph& pg : mLayout->glyphs) {
      float left = std::floor(rect.x + (boxW - mLayout->lineWidths[pg.line]) * align);
      glm::vec2 o(left + offset.x, top + offset.y);
      // Coded text keeps its code's colour; the rest takes the widget's. Alpha multiplies.
      glm::vec3 rgb = effect     ? glm::vec3(*effect)
                      : pg.coded ? glm::vec3(pg.color)
                                 : glm::vec3(tint);
      float a = (effect ? effect->a : 1.0f) * pg.color.a * tint.a;
      glm::vec4 c(rgb, a);
      g.AddQuad(pg.v0 + o, pg.v1 + o, pg.uv0, pg.uv1, c);
    }
  };
  std::span<const glm::vec2> offsets;
  if (effectStyle == Effect::Shadow) offsets = kShadow;
  if (effectStyle == Effect::Outline) offsets = kOutline;
  if (effectStyle == Effect::Outline8) offsets = kOutline8;
  for (glm::vec2 d : offsets) emit(d * effectDistance, &effectColor);
  emit({0, 0}, nullptr);
}

}  // namespace widgets
