#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/UtilityObj.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace widgets {
class UITexture;
}

namespace startup {

// "{0}", "{1}", ... of `pattern` replaced by the arguments in that order.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);
// Fixed point with two decimals ("1.50").
std::string FixedTwo(double value);
// Every piece between separators; empty pieces are kept.
std::vector<std::string> SplitText(std::string_view text, char separator);
// A decimal 32-bit signed integer (surrounding blanks allowed); throws std::invalid_argument
// naming the text for anything else.
std::int32_t ParseInt32(std::string_view text);
// An error caught at a routine's guard: `prefix`, the error and where it was caught.
void LogCaught(std::string_view prefix, const std::exception& error);

// Builds that download updates and may quit through the channel SDK (editor, Android, iOS).
bool IsDownloadPlatform();

// Screen width over height at most this (1334/750 as a 32-bit float): the background keeps its
// aspect by its height, else by its width.
inline constexpr float kDesignAspect = 1.7786666f;
// The background fills the content area along the side the screen's aspect picks and keeps its
// own proportions.
void FitBackground(widgets::UITexture* background);

// A widget of a panel looked up by path on first use and kept; looked up again while missing.
template <class T>
T* PanelWidget(engine::ObjectRef<T>& slot, const engine::ObjectRef<engine::SceneObject>& panel,
               std::string_view path) {
  if (!slot) {
    engine::SceneObject* go = panel.get();
    slot = core::UtilityObj::GetObject<T>(go ? &go->transform() : nullptr, path);
  }
  return slot.get();
}

}  // namespace startup
