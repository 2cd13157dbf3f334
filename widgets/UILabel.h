#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/UIFont.h"
#include "widgets/WidgetText.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/Transient.h"
#include "widgets/kit/UIWidget.h"

namespace widgets {

// A text widget printed from a bitmap font or a dynamic font, with colour codes, line breaks,
// wrapping by overflow mode and a shadow or outline effect.
class UILabel : public kit::UIWidget {
 public:
  enum class Overflow { ShrinkContent = 0, ClampContent = 1, ResizeFreely = 2, ResizeHeight = 3 };
  enum class Effect { None = 0, Shadow = 1, Outline = 2, Outline8 = 3 };
  enum class Alignment { Automatic = 0, Left = 1, Center = 2, Right = 3 };

  // The converted text (backslash-n already a line break); empty when absent.
  const std::string& text() const;
  // The text property, set: the two characters backslash and n become a line break. An absent
  // value (nullopt) and an empty one both clear the text; see the .cpp for what re-processes.
  void SetText(std::optional<std::string_view> value);

  int fontSize() const { return mFontSize; }
  void SetFontSize(int size);
  Overflow overflowMethod() const { return mOverflow; }
  void SetOverflow(Overflow o);
  Effect effectStyle = Effect::None;
  glm::vec4 effectColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 effectDistance{1.0f, 1.0f};
  Alignment alignment = Alignment::Automatic;
  int spacingX = 0;
  int spacingY = 0;
  int maxLineCount = 0;  // 0: no limit
  bool supportEncoding = true;

  // The dynamic font; one named by a template is loaded on first use.
  std::shared_ptr<widgets::kit::DynamicFont> trueTypeFont() const;
  void SetTrueTypeFont(std::shared_ptr<widgets::kit::DynamicFont> font);
  std::shared_ptr<UIFont> bitmapFont() const;
  void SetBitmapFont(std::shared_ptr<UIFont> font);

  // Flags the text to be processed again and the widget to be filled again.
  void MarkAsChanged() override;
  // With a font (the bitmap font, else the dynamic font), lays the text out again now; a
  // label that sizes itself takes its new size. Without a font, nothing.
  void ProcessAndRequest();
  bool shouldBeProcessed() const { return mShouldBeProcessed; }
  // The size of the printed text (after processing).
  glm::vec2 printedSize() const { return mLayout->size; }
  const TextLayout& layout() const { return *mLayout; }

  bool isAnchoredHorizontally() const override;
  bool isAnchoredVertically() const override;
  gfx::Texture* mainTexture() const override;
  void MakePixelPerfect() override;
  void OnCreate() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;

 protected:
  void OnFill(widgets::kit::UIGeometry& geometry) override;

 private:
  widgets::kit::GlyphSource* activeFont() const;
  void ProcessText();
  void PrintAt(int size, float maxWidth, int maxLines);

  std::optional<std::string> mText{std::string()};
  int mFontSize = 16;
  Overflow mOverflow = Overflow::ShrinkContent;
  mutable std::shared_ptr<widgets::kit::DynamicFont> mFont;
  mutable std::shared_ptr<UIFont> mBitmapFont;
  mutable std::string mFontName, mBitmapFontName;  // from a template
  bool mShouldBeProcessed = true;
  widgets::kit::Transient<TextLayout> mLayout;
  widgets::kit::Transient<int> mPrintedSize;  // the font size used (shrinking may lower it)
  widgets::kit::Transient<unsigned> mFontVersion;
};

}  // namespace widgets
