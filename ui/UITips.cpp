#include "ui/UITips.h"

#include <stdexcept>

#include "core/UtilityColor.h"
#include "ui/UITipsViewPool.h"
#include "widgets/WidgetText.h"

namespace ui {
namespace {
using Kind = UITipsViewPool::TipsViewType;

UITipsViewPool& Pool() {
  UITipsViewPool* pool = UITipsViewPool::Instance();
  if (!pool) throw std::runtime_error("UITips: the tips pool does not exist");
  return *pool;
}

// The caller's colour around text that cannot bring codes of its own.
std::string Colored(const std::string& content, int colorType) {
  return core::UtilityColor::BBCode(widgets::WidgetText::EscapeSymbols(content), colorType);
}
}  // namespace

void UITips::ShowDownTips(const std::string& content, float timer, int /*type*/, int fontsize) {
  UITipsViewPool& pool = Pool();
  auto* view = pool.PopUITipPanel<UITipsViewDown>(Kind::Down);
  if (!view) return;
  view->ShowTips(content, timer);
  view->SetTipSize(fontsize);
  auto& shown = pool.ShownTips(Kind::Down);
  int n = static_cast<int>(shown.size());
  for (int i = 0; i + 1 < n; ++i) shown[i]->Move(n - 1 - i);
}

void UITips::ShowRedTips(const std::string& content, int fontsize) {
  Pool();
  ShowDownTips(Colored(content, kRedColorType), kDefaultSeconds, 1, fontsize);
}

void UITips::ShowCenterInfo(const std::string& content, float timer, int type) {
  UITipsViewPool& pool = Pool();
  std::string text = type == 1    ? widgets::WidgetText::EscapeSymbols(content)
                     : type == 12 ? Colored(content, 1)
                                  : Colored(content, type);
  auto* view = pool.PopUITipPanel<UITipsViewCenter>(Kind::Center);
  if (!view) return;
  view->ShowTips(text, timer);
}

}  // namespace ui
