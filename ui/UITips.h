#pragma once

#include <string>

namespace ui {

// The floating-tips facade: short texts shown for a moment through the tips pool. A caller's
// text is shown as given: colour codes in it colour it as they do in any label.
class UITips {
 public:
  static constexpr float kDefaultSeconds = 1.5f;
  static constexpr int kRedColorType = 16;

  // A bottom toast; older bottom toasts glide up. Throws std::runtime_error without the pool.
  static void ShowDownTips(const std::string& content, float timer = kDefaultSeconds, int type = 1,
                           int fontsize = 20);
  // A red bottom toast for 1.5 seconds.
  static void ShowRedTips(const std::string& content, int fontsize = 20);
  // A toast at the centre: colour type 1 leaves the text as it is, 12 colours it with type 1,
  // any other with that type.
  static void ShowCenterInfo(const std::string& content, float timer = kDefaultSeconds,
                             int type = 1);
};

}  // namespace ui
