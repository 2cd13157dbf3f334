/*
 * Turns a text into a toast: takes a view from the tips pool, fills it and, for bottom toasts,
 * lifts the older ones.
 */
#include "ui/UITips.h"

#include <stdexcept>

#include "core/UtilityColor.h"
#include "ui/UITipsViewPool.h"

namespace ui {
namespace {
using Kind = UITipsViewPool::TipsViewType;

UITipsViewPool& Pool() {
  UITipsViewPool* pool = UITipsViewPool::Instance();
  if (!pool) throw std::runtime_error("UITips: the tips pool does not exist");
  return *pool;
}
}  // namespace

void UITips::ShowDownTips(const std::string& content, float timer, int /*type*/, int fontsize) {
  UITipsViewPool& pool = Pool();
  auto* view = pool.PopUITipPanel<UITipsViewDown>(Kind::Down);
  if (!view) return;
  view->ShowTips(content, timer);
  // Comes after ShowTips, which sets a font size of its own.
  view->SetTipSize(fontsize);
  auto& shown = pool.ShownTips(Kind::Down);
  int n = static_cast<int>(shown.size());
  // The last entry is taken as the newest and stays; with three shown, the first gets Move(2) and
  // the second Move(1).
  for (int i = 0; i + 1 < n; ++i) shown[i]->Move(n - 1 - i);
}

void UITips::ShowRedTips(const std::string& content, int fontsize) {
  // Called for its throw alone, before any text is built.
  Pool();
  ShowDownTips(core::UtilityColor::BBCode(content, kRedColorType), kDefaultSeconds, 1, fontsize);
}

void UITips::ShowCenterInfo(const std::string& content, float timer, int type) {
  UITipsViewPool& pool = Pool();
  // Codes in the caller's text colour it as in any label; type 1 adds none of its own.
  std::string text = type == 1    ? content
                     : type == 12 ? core::UtilityColor::BBCode(content, 1)
                                  : core::UtilityColor::BBCode(content, type);
  auto* view = pool.PopUITipPanel<UITipsViewCenter>(Kind::Center);
  if (!view) return;
  view->ShowTips(text, timer);
}

}  // namespace ui
