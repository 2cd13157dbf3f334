#pragma once

// A developer tool: a "Snap" button in the GUI pass that renders one camera into a picture of
// a set size and writes it as a PNG named after the template instances in the scene. Placed
// on a scene object by hand.

#include <ctime>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace gfx {
class Camera;
}

class SnapShot : public engine::Component {
 public:
  static constexpr float kAreaX = 100;
  static constexpr float kAreaY = 100;
  static constexpr float kAreaSize = 100;
  static constexpr int kDepthBits = 24;
  // Object names come from downloaded content: a name made of them is cut to this many bytes
  // (".png" included).
  static constexpr std::size_t kMaxFileNameBytes = 120;

  int resWidth = 0;
  int resHeight = 0;
  engine::ObjectRef<gfx::Camera> camera;
  std::string path;  // read by nothing
  // Where pictures go: "<persistent data folder>/screenshot". A phone has no fixed drive for
  // pictures and a fresh install lacks this folder, so it is made rather than the picture lost.
  std::string folder;
  // The local time of default names.
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };

  SnapShot();
  void OnGui() override;
  std::string_view TypeName() const override { return "SnapShot"; }

 private:
  friend struct SnapShotAccess;  // tests take pictures without a click
  // Throws with the path when the picture cannot be written; the camera and the active target
  // are restored first.
  void ScreenSnap();
  std::string GetScreenShotName(int width, int height);
};
