#pragma once

struct ImDrawData;

namespace gfx {

// Draws the immediate GUI's draw lists (Dear ImGui) over the screen; the GUI host calls it at
// the end of its Repaint pass. The draw lists name textures by ImTextureID: the font atlas as
// Init uploaded it, anything else is a `const gfx::Texture*`.
class ImmediateGuiRenderer {
 public:
  // Needs a started device and a current ImGui context with a built font atlas.
  static bool Init();
  static void Shutdown();
  static bool initialized();
  // Uploads the font atlas anew (after the host rebuilt it with more glyphs).
  static void RebuildFontTexture();
  // Into the screen target; the render layer's cached GL state stays valid.
  static void Render(ImDrawData* data);
};

}  // namespace gfx
