// The host's input: the frame's pointer and its key, text and scroll events as GUI events, and
// ImGui's input as each event leaves it.
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/gui/internal/Host.h"

namespace gui::detail {
namespace {

// The button and position here are the baseline that CollectEvents compares the new frame with.
struct InputState {
  std::vector<PassEvent> events;
  bool pointerDown = false;
  ImVec2 pointer{0, 0};
};

InputState& input() {
  static InputState* i = new InputState();
  return *i;
}

// The extra 1 maps rows onto rows: with a height of 600, engine row 0 becomes 599 and row 599
// becomes 0.
ImVec2 ScreenPoint(glm::vec2 enginePosition) {
  // Engine input counts rows from the bottom; the GUI from the top.
  return ImVec2(enginePosition.x,
                static_cast<float>(engine::Screen::height()) - 1 - enginePosition.y);
}

}  // namespace

// The old position may stay: with pointerDown false, a button still held is reported as a
// MouseDown next, not as a drag measured from it.
void ResetInput() {
  InputState& h = input();
  h.events.clear();
  h.pointerDown = false;
}

// The returned list is shared and is cleared by the next call or by ResetInput. It holds at most
// one pointer event, placed ahead of the key, text and scroll events.
const std::vector<PassEvent>& CollectEvents() {
  InputState& h = input();
  h.events.clear();
  ImVec2 now = ScreenPoint(engine::Input::pointerPosition());
  bool down = engine::Input::GetPointer();
  PassEvent e;
  e.pointer = now;
  e.pointerDown = down;
  // A button change wins over movement, so a press that also moved gives one MouseDown at the new
  // point and no drag. The baseline changes only when ApplyEvent handles the event; one that is
  // collected but not applied is reported again.
  if (down != h.pointerDown) {
    e.type = down ? EventType::MouseDown : EventType::MouseUp;
    h.events.push_back(e);
  } else if (down && (now.x != h.pointer.x || now.y != h.pointer.y)) {
    e.type = EventType::MouseDrag;
    h.events.push_back(e);
  }
  for (const engine::InputEvent& in : engine::Input::frameEvents()) {
    PassEvent k;
    k.pointer = now;
    k.pointerDown = down;
    switch (in.kind) {
      case engine::InputEvent::Kind::KeyDown:
      case engine::InputEvent::Kind::KeyUp:
        k.type =
            in.kind == engine::InputEvent::Kind::KeyDown ? EventType::KeyDown : EventType::KeyUp;
        k.engineKey = in.key;
        // The number is carried over as it is, so both KeyCode enums must agree on their values.
        k.key = static_cast<KeyCode>(in.key);
        break;
      case engine::InputEvent::Kind::Text:
        k.type = EventType::KeyDown;
        k.character = in.character;
        break;
      case engine::InputEvent::Kind::Scroll:
        k.type = EventType::ScrollWheel;
        k.scroll = in.scroll;
        break;
    }
    h.events.push_back(k);
  }
  return h.events;
}

// Overwrites the stored position, so it must run after CollectEvents, which needs the old one to
// notice a drag.
void FollowPointer() {
  InputState& h = input();
  h.pointer = ScreenPoint(engine::Input::pointerPosition());
  ImGui::GetIO().MousePos = h.pointer;
  state().pointer = h.pointer;
}

void ApplyEvent(const PassEvent& e) {
  InputState& h = input();
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = 0;
  switch (e.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseDrag:
      io.MousePos = e.pointer;
      io.MouseDown[0] = e.pointerDown;
      h.pointer = e.pointer;
      h.pointerDown = e.pointerDown;
      break;
    case EventType::KeyDown:
    case EventType::KeyUp: {
      const int key = static_cast<int>(e.engineKey);
      // The engine's code indexes ImGui's table directly; 0 and codes past its end are skipped to
      // keep the write in bounds.
      if (key > 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
        io.KeysDown[key] = e.type == EventType::KeyDown;
      if (e.character) io.AddInputCharacter(static_cast<unsigned>(e.character));
      io.KeyCtrl = engine::Input::GetKey(engine::KeyCode::LeftControl);
      io.KeyShift = engine::Input::GetKey(engine::KeyCode::LeftShift);
      break;
    }
    case EventType::ScrollWheel:
      io.MouseWheel = e.scroll;
      break;
    default:
      break;
  }
  State& s = state();
  s.pointer = h.pointer;
}

// KeyMap names the KeysDown slot for each key ImGui knows. ApplyEvent fills those slots by engine
// code, so the same codes are stored here. It writes to the current context, which must exist by
// then.
void MapKeys() {
  ImGuiIO& io = ImGui::GetIO();
  using K = engine::KeyCode;
  auto map = [&io](ImGuiKey key, K code) { io.KeyMap[key] = static_cast<int>(code); };
  map(ImGuiKey_Tab, K::Tab);
  map(ImGuiKey_LeftArrow, K::LeftArrow);
  map(ImGuiKey_RightArrow, K::RightArrow);
  map(ImGuiKey_UpArrow, K::UpArrow);
  map(ImGuiKey_DownArrow, K::DownArrow);
  map(ImGuiKey_Home, K::Home);
  map(ImGuiKey_End, K::End);
  map(ImGuiKey_Delete, K::Delete);
  map(ImGuiKey_Backspace, K::Backspace);
  map(ImGuiKey_Space, K::Space);
  map(ImGuiKey_Enter, K::Return);
  map(ImGuiKey_Escape, K::Escape);
  map(ImGuiKey_KeyPadEnter, K::KeypadEnter);
  map(ImGuiKey_A, K::A);
  map(ImGuiKey_C, K::C);
  map(ImGuiKey_V, K::V);
  map(ImGuiKey_X, K::X);
  map(ImGuiKey_Z, K::Z);
}

}  // namespace gui::detail
