// The clipboard: the system's when a desktop window runs, else a text of the process.
#include "platform/gui/GUI.h"

#ifdef WRENHOLD_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

#include "platform/gfx/Device.h"
#include "platform/gui/internal/Host.h"

namespace gui {
namespace detail {
namespace {

// SDL's clipboard calls need its video subsystem, so both conditions must hold; otherwise Get and
// Set work on State::clipboard.
bool SystemClipboard() {
#ifdef WRENHOLD_HAVE_SDL2
  return gfx::Device::windowed() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
#else
  return false;
#endif
}

}  // namespace

const char* GetClipboard(void*) {
  State& s = state();
  // The text is stored in State so that the returned pointer outlives this call; a later read or
  // Set may replace what it points to.
  s.clipboard = Clipboard::Get();
  return s.clipboard.c_str();
}

void SetClipboard(void*, const char* text) {
  Clipboard::Set(text ? text : "");
}

}  // namespace detail

using namespace detail;

std::string Clipboard::Get() {
#ifdef WRENHOLD_HAVE_SDL2
  if (SystemClipboard()) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL hands over the buffer, so it is freed here, after the copy is made.
    SDL_free(text);
    return out;
  }
#endif
  return state().clipboard;
}

void Clipboard::Set(std::string_view text) {
#ifdef WRENHOLD_HAVE_SDL2
  if (SystemClipboard()) {
    // A string_view need not end in a zero byte, which SDL relies on.
    std::string copy(text);
    SDL_SetClipboardText(copy.c_str());
    return;
  }
#endif
  state().clipboard.assign(text);
}

}  // namespace gui
