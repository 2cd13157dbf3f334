#pragma once

// Internal to platform/gui: what the host's sources share. GuiHost.cpp installs the GUI,
// FontAtlas.cpp keeps the face and its atlas, HostInput.cpp turns the frame's input into GUI
// events, HostPasses.cpp runs the passes of a frame, Clipboard.cpp answers ImGui's clipboard
// and Styles.cpp gives the looks.

#include <string>
#include <vector>

#include "platform/gui/internal/GuiState.h"

namespace gui::detail {

// --- font atlas (FontAtlas.cpp) ---

// Reads the face and builds the atlas at its first size, with the default glyphs only.
void OpenAtlas(const std::string& fontFile);
// Another face: read now, drawn from the next frame on.
void ChangeFont(const std::string& fontFile);
// Forgets the face and the glyphs that were added.
void CloseAtlas();
// New glyphs and a larger text size wait for the next frame: the atlas never changes mid-frame.
void GrowAtlasIfNeeded();

// --- input (HostInput.cpp) ---

// One GUI event of the frame.
struct PassEvent {
  EventType type = EventType::Layout;
  KeyCode key = KeyCode::None;
  engine::KeyCode engineKey = engine::KeyCode::None;
  ImVec2 pointer{0, 0};
  bool pointerDown = false;
  char32_t character = 0;
  float scroll = 0;
};

void MapKeys();
// Forgets the frame's events and the pointer's state.
void ResetInput();
// The GUI events of this frame's input, in order.
const std::vector<PassEvent>& CollectEvents();
// Hover follows a pointer that moved without a button change.
void FollowPointer();
// Sets ImGui's input as the event leaves it, before its pass.
void ApplyEvent(const PassEvent& e);

// --- passes (HostPasses.cpp) ---

// The passes of one frame: Layout, one per event, then Repaint, which draws.
void RunPasses();

// --- looks (Styles.cpp) ---

// ImGui's own style, under ours: no padding, rounding or spacing of its own.
void SetUpStyle();
Skin DefaultSkin();

// --- clipboard (Clipboard.cpp) ---

const char* GetClipboard(void*);
void SetClipboard(void*, const char* text);

}  // namespace gui::detail
