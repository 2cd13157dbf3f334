#pragma once

#include <string>

namespace gui {

// The immediate GUI's host: Dear ImGui behind GUI.h, fed with the frame's input and drawn over
// the screen through platform/gfx.
//
// Once installed, every frame runs OnGui of every live component once per GUI event: a Layout
// pass, one pass per input event of the frame (pointer down, up or drag; scroll; key down or up;
// typed text, which is a KeyDown with KeyCode::None), then a Repaint pass, whose drawing lies
// over the frame (pipeline and UI are drawn before). Without a started graphics device the passes
// run and nothing is drawn.
//
// Input: engine::Input's queued pointer (one state a frame) and its key, text and scroll events
// (all of a frame). A click is a pointer down in one frame and up in a later one; a control answers
// it in the pass of the release.
//
// Fonts: one face, the shell's "Font/simhei" (engine::Application::kSystemFontFile). Glyphs
// that a text needs and the atlas lacks are added before the next frame, so a new character draws
// from the frame after its first appearance. The atlas is rasterised at the largest text size
// drawn (screen scale included), so scaled text stays sharp.
class GuiHost {
 public:
  // Idempotent. Makes the GUI context and takes over the frame loop's GUI pass.
  static void Install();
  // Gives the GUI pass back to the frame loop and forgets all GUI state (tests reset with it).
  static void Uninstall();
  static bool installed();

  // The face file; a missing file falls back to a built-in Latin face with an error naming it.
  static void SetFontFile(std::string path);
  static const std::string& fontFile();
  // True when the atlas holds a glyph for the code point now.
  static bool HasGlyph(char32_t codePoint);
  // Pixel size the atlas is rasterised at.
  static float atlasPixelSize();
};

}  // namespace gui
