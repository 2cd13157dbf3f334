/*
 * Shows a short text over the interface for a while, fades it out and hands the view back to
 * UITipsViewPool for reuse. Init must run before ShowTips: it records the template's look, which
 * the base ShowTips restores before a variant applies its own. FadeOutAfter chains a delayed call,
 * an alpha tween and the push to the pool through lambdas that hold a bare view pointer, so the
 * destructor has to break that chain.
 */
#include "ui/UITipsView.h"

#include "ui/ScriptBinder.h"
#include "ui/UITipsViewPool.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UITweener.h"

namespace ui {
namespace {
constexpr float kFadeSeconds = 1.0f;
}

UITipsViewBase::~UITipsViewBase() {
  // The root may outlive the view: nothing of it may call back into this one.
  engine::SceneObject* root = mRoot.get();
  if (!root) return;
  // Cancel stops a fade that is still waiting; clearing onFinished stops a running one from
  // pushing this view to the pool.
  if (auto* binder = root->GetComponent<ScriptBinder>()) binder->Cancel();
  if (auto* fade = root->GetComponent<widgets::kit::TweenAlpha>()) fade->onFinished.Clear();
}

void UITipsViewBase::Init() {
  m_TextGroup = Get<engine::SceneObject>(kTextGroupPath);
  m_BG = Get<widgets::UISprite>(kBackgroundPath);
  m_Text = Get<widgets::UILabel>(kTextPath);
  if (auto* bg = m_BG.get()) {
    m_DefaultSpriteHeight = bg->height();
    m_DefaultBgPosition = bg->transform().localPosition();
  }
  if (auto* t = m_Text.get()) m_DefaultFontSize = t->fontSize();
}

void UITipsViewBase::ShowTips(const std::string&, float) {
  if (auto* bg = m_BG.get()) {
    bg->SetSpriteName(kBackgroundSprite);
    bg->SetWidth(BG_Width());
    bg->SetHeight(m_DefaultSpriteHeight);
    bg->transform().SetLocalPosition(m_DefaultBgPosition);
  }
  SetTipSize(m_DefaultFontSize);
}

void UITipsViewBase::SetTipSize(int fontSize) {
  if (auto* t = m_Text.get()) t->SetFontSize(fontSize);
}

void UITipsViewBase::OnRecycle() {
  engine::SceneObject* root = mRoot.get();
  if (!root) return;
  auto* panel = UIPanel();
  if (panel) panel->SetAlpha(1.0f);
  root->transform().SetLocalPosition(glm::vec3(0.0f));
  root->transform().SetLocalScale(glm::vec3(1.0f));
  if (auto* group = m_TextGroup.get()) group->transform().SetLocalScale(glm::vec3(1.0f));
  if (panel) panel->SetSortingOrder(0);
  for (widgets::kit::UITweener* t :
       {static_cast<widgets::kit::UITweener*>(root->GetComponent<widgets::kit::TweenAlpha>()),
        static_cast<widgets::kit::UITweener*>(root->GetComponent<widgets::kit::TweenPosition>())}) {
    if (!t) continue;
    t->ResetToBeginning();
    t->SetEnabled(false);
  }
}

void UITipsViewBase::FadeOutAfter(float timer) {
  ScriptBinder* binder = Binder();
  if (!binder) return;
  binder->Invoke(timer, [this] {
    // The root is looked up again in both callbacks, since it can be gone by the time they run.
    engine::SceneObject* root = mRoot.get();
    if (!root) return;
    auto* fade = widgets::kit::TweenAlpha::Begin(root, kFadeSeconds, 0.0f);
    fade->onFinished = [this] {
      engine::SceneObject* r = mRoot.get();
      if (auto* move = r ? r->GetComponent<widgets::kit::TweenPosition>() : nullptr)
        move->SetEnabled(false);
      // The push moves ownership from the shown list to the idle one, so the view outlives this
      // call.
      if (auto* pool = UITipsViewPool::Instance()) pool->PushUITipPanel(this);
    };
  });
}

void UITipsViewBase::ShowText(const std::string& content) {
  if (auto* t = m_Text.get()) t->SetText(content);
  if (auto* bg = m_BG.get()) bg->sceneObject()->SetActive(true);
}

void UITipsViewDown::ShowTips(const std::string& content, float timer) {
  // The base call comes first: it resets the font to the template's size, which the 16 below
  // replaces.
  UITipsViewBase::ShowTips(content, timer);
  if (auto* root = mRoot.get()) root->transform().SetLocalPosition(glm::vec3(0.0f));
  if (auto* group = m_TextGroup.get()) group->transform().SetLocalPosition({-1.0f, -145.0f, 0.0f});
  SetTipSize(16);
  ShowText(content);
  FadeOutAfter(timer);
  // Read after the font size and text are set: a text 200 wide gets a background of 200 + 120 =
  // 320.
  if (auto* bg = m_BG.get(); bg && m_Text) bg->SetWidth(m_Text->width() + BG_Width());
}

void UITipsViewDown::Move(int index) {
  engine::SceneObject* root = mRoot.get();
  // Index 0 starts no tween; index 2 glides to y = 50 * 2 = 100.
  if (index == 0 || !root) return;
  widgets::kit::TweenPosition::Begin(root, kMoveSeconds, {0.0f, kStackStep * index, 0.0f});
}

void UITipsViewCenter::ShowTips(const std::string& content, float timer) {
  UITipsViewBase::ShowTips(content, timer);
  // The two offsets add up: 200 - 205 puts the group 5 units below the origin of the root's
  // parent.
  if (auto* root = mRoot.get()) root->transform().SetLocalPosition({0.0f, 200.0f, 0.0f});
  if (auto* group = m_TextGroup.get()) {
    group->transform().SetLocalPosition({0.0f, -205.0f, 0.0f});
    group->transform().SetLocalScale(glm::vec3(1.0f));
  }
  ShowText(content);
  FadeOutAfter(timer);
  if (auto* bg = m_BG.get(); bg && m_Text) bg->SetWidth(m_Text->width() + BG_Width());
}

}  // namespace ui
