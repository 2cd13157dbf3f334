// Rich text of the debug window's labels and captions (<b>, <color=...>), as log lines and
// protocol messages bring it from the game, measured and drawn with the window's real font.
// Input: one byte of size, one of wrap width, then the text.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "platform/gui/internal/GuiState.h"

namespace {

void StartGui() {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->AddFontDefault();
  unsigned char* pixels;
  int w, h;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (StartGui(), true);
  (void)started;
  if (size < 2) return 0;
  const float px = 4.0f + data[0] % 40;
  const float wrap = data[1] % 3 == 0 ? 0.0f : static_cast<float>(data[1]);
  const std::string_view text = fuzz::Text(data + 2, size - 2);

  const ImVec2 whole = gui::detail::MeasureRich(text, px, 0);
  fuzz::Require(std::isfinite(whole.x) && whole.x >= 0, "a width");
  fuzz::Require(whole.y >= px && std::fmod(whole.y, px) == 0, "a height of whole lines");
  if (wrap > 0) {
    const ImVec2 wrapped = gui::detail::MeasureRich(text, px, wrap);
    // Only a glyph wider than the box itself (a tab is four spaces) passes its edge.
    fuzz::Require(wrapped.x <= std::max(std::ceil(wrap), std::ceil(px * 4)),
                  "wrapped lines keep inside the box");
    fuzz::Require(wrapped.y >= whole.y, "wrapping adds lines, never removes them");
  }

  ImDrawList list(ImGui::GetDrawListSharedData());
  list._ResetForNewFrame();
  list.PushClipRect(ImVec2(0, 0), ImVec2(512, 512));
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
  gui::detail::DrawRich(&list, text, px, ImRect(0, 0, wrap > 0 ? wrap : 512, 512),
                        gui::Align::MiddleCenter, wrap > 0, ImVec4(1, 1, 1, 1), ImVec4(1, 1, 1, 1));
  for (const ImDrawIdx i : list.IdxBuffer)
    fuzz::Require(i < list.VtxBuffer.Size, "indices name vertices");
  return 0;
}
