#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/SceneObject.h"
#include "ui/UIBaseMain.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"

namespace ui {

// A floating tip: the tip template's root (a panel with alpha and position tweens), a text
// group holding the background sprite and the text label.
class UITipsViewBase : public UIBaseMain {
 public:
  // Where the parts sit in the tip template.
  static constexpr const char* kTextGroupPath = "textGroup";
  static constexpr const char* kBackgroundPath = "textGroup/bg";
  static constexpr const char* kTextPath = "textGroup/text";
  static constexpr const char* kBackgroundSprite = "zjm_skilldi";

  ~UITipsViewBase() override;

  UILayerType PanelLayerType() const override { return UILayerType::TopWindow; }
  // The background's width beyond the text.
  virtual int BG_Width() const { return 240; }

  // Finds the parts and remembers the template's background height and position and font size.
  void Init() override;
  // The background back to the template's sprite, size and place (width BG_Width), the text at
  // its template font size.
  virtual void ShowTips(const std::string& content, float timer);
  void SetTipSize(int fontSize);
  virtual void Move(int index) { (void)index; }
  // Back to rest: opaque, at the origin, unit scales, sorting order 0, tweens reset and off.
  virtual void OnRecycle();

  widgets::UILabel* text() const { return m_Text.get(); }
  widgets::UISprite* background() const { return m_BG.get(); }
  engine::SceneObject* textGroup() const { return m_TextGroup.get(); }

 protected:
  // After `timer` seconds: fade the root out within a second, then stop the position tween and
  // go back to the pool.
  void FadeOutAfter(float timer);
  // Shows `content`, the background fitted to the text plus BG_Width.
  void ShowText(const std::string& content);

  engine::ObjectRef<widgets::UISprite> m_BG;
  engine::ObjectRef<widgets::UILabel> m_Text;
  engine::ObjectRef<engine::SceneObject> m_TextGroup;
  int m_DefaultSpriteHeight = 0;
  int m_DefaultFontSize = 20;
  glm::vec3 m_DefaultBgPosition{0.0f};

 private:
  friend class UITipsViewPool;
  int mKind = -1;  // the pool's bookkeeping
};

// The tip at the bottom: 145 units below the centre, stacking upwards.
class UITipsViewDown : public UITipsViewBase {
 public:
  static constexpr float kMoveSeconds = 0.2f;
  static constexpr float kStackStep = 50.0f;
  int BG_Width() const override { return 120; }
  void ShowTips(const std::string& content, float timer) override;
  // Glides to 50 units times `index` above the newest tip.
  void Move(int index) override;
};

// The tip at the centre of the screen.
class UITipsViewCenter : public UITipsViewBase {
 public:
  void ShowTips(const std::string& content, float timer) override;
};

}  // namespace ui
