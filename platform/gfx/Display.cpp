/*
 * Reports the display and window state from SDL when the program is built with it and has a
 * window; otherwise each query falls through to a fixed headless answer after the #endif. Window()
 * makes that choice for all of them, so a null window and a build without SDL behave alike. The
 * vertical blank count is the only state kept here.
 */
#include "platform/gfx/Display.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/gfx/Device.h"

#ifdef WRENHOLD_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

namespace gfx {
namespace {

int vSync = 1;  // the window opens with one blank per frame

Resolution Headless() {
  return {engine::Screen::width(), engine::Screen::height(), Display::kHeadlessRefreshRate};
}

#ifdef WRENHOLD_HAVE_SDL2
// Null when headless or when no window's GL context is current on the calling thread.
SDL_Window* Window() {
  return Device::windowed() ? SDL_GL_GetCurrentWindow() : nullptr;
}
int DisplayIndex() {
  SDL_Window* w = Window();
  int index = w ? SDL_GetWindowDisplayIndex(w) : -1;
  // SDL gives a negative index on failure; the first display is used then.
  return index < 0 ? 0 : index;
}
#endif

}  // namespace

Resolution Display::currentResolution() {
#ifdef WRENHOLD_HAVE_SDL2
  SDL_DisplayMode mode{};
  if (Window() && SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) == 0)
    return {mode.w, mode.h, mode.refresh_rate};
#endif
  return Headless();
}

std::vector<Resolution> Display::resolutions() {
#ifdef WRENHOLD_HAVE_SDL2
  if (Window()) {
    std::vector<Resolution> out;
    const int index = DisplayIndex();
    // A negative count, SDL's error result, skips the loop and gives an empty list.
    const int count = SDL_GetNumDisplayModes(index);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(index, i, &mode) == 0)
        out.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    return out;
  }
#endif
  return {Headless()};
}

float Display::dpi() {
#ifdef WRENHOLD_HAVE_SDL2
  float diagonal = 0;
  if (Window() && SDL_GetDisplayDPI(DisplayIndex(), &diagonal, nullptr, nullptr) == 0)
    return diagonal;
#endif
  return 0;
}

bool Display::fullScreen() {
#ifdef WRENHOLD_HAVE_SDL2
  // The desktop full-screen flag includes this bit, so both kinds of full screen count.
  if (SDL_Window* w = Window()) return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
#endif
  return false;
}

bool Display::focused() {
#ifdef WRENHOLD_HAVE_SDL2
  if (SDL_Window* w = Window()) return (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
#endif
  return true;
}

bool Display::cursorVisible() {
#ifdef WRENHOLD_HAVE_SDL2
  // SDL_QUERY asks for the state without changing it.
  if (Window()) return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
#endif
  return false;
}

bool Display::cursorLocked() {
#ifdef WRENHOLD_HAVE_SDL2
  if (Window()) return SDL_GetRelativeMouseMode() == SDL_TRUE;
#endif
  return false;
}

void Display::SetVSyncCount(int count) {
  // Out-of-range counts are clamped, 7 to 4 and -1 to 0. The value is kept without a window too,
  // so vSyncCount returns it either way.
  vSync = std::clamp(count, 0, 4);
#ifdef WRENHOLD_HAVE_SDL2
  if (Window()) SDL_GL_SetSwapInterval(vSync);
#endif
}

int Display::vSyncCount() {
  return vSync;
}

}  // namespace gfx
