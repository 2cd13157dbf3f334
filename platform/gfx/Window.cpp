/*
 * Owns one SDL window with its GLES 3.0 context, presents frames and turns SDL events into queued
 * engine input. Open has to succeed before Swap, Pump or DrawableSize, which use the shared window
 * pointer as it stands; Close tears everything down and nulls the pointers. Without SDL2 the same
 * functions are stubs, where Open fails with a message and Pump reports a closed window.
 */
#include "platform/gfx/internal/Window.h"

#ifdef WRENHOLD_HAVE_SDL2
#include <SDL2/SDL.h>

#include "platform/engine/Input.h"
#endif

namespace gfx::window {

#ifdef WRENHOLD_HAVE_SDL2
namespace {
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
// Outlives a single Pump, so a motion event is queued with the button state that the last press or
// release left.
bool pointerDown = false;

engine::KeyCode KeyOf(SDL_Keycode key) {
  using K = engine::KeyCode;
  switch (key) {
    case SDLK_BACKSPACE:
      return K::Backspace;
    case SDLK_TAB:
      return K::Tab;
    case SDLK_RETURN:
      return K::Return;
    case SDLK_ESCAPE:
      return K::Escape;
    case SDLK_SPACE:
      return K::Space;
    case SDLK_DELETE:
      return K::Delete;
    case SDLK_KP_ENTER:
      return K::KeypadEnter;
    case SDLK_UP:
      return K::UpArrow;
    case SDLK_DOWN:
      return K::DownArrow;
    case SDLK_RIGHT:
      return K::RightArrow;
    case SDLK_LEFT:
      return K::LeftArrow;
    case SDLK_HOME:
      return K::Home;
    case SDLK_END:
      return K::End;
    // Left and right modifiers fold into one code, so the engine cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return K::LeftShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return K::LeftControl;
    case SDLK_a:
      return K::A;
    case SDLK_c:
      return K::C;
    case SDLK_v:
      return K::V;
    case SDLK_x:
      return K::X;
    case SDLK_z:
      return K::Z;
    // Pump drops keys that map to None, so a new key needs a case here before the engine sees it.
    default:
      return K::None;
  }
}
}  // namespace

bool Open(const DeviceOptions& options, std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("SDL_Init: ") + SDL_GetError();
    return false;
  }
  // SDL reads these attributes while it creates the window and context, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.width, options.height, SDL_WINDOW_OPENGL);
  if (!window) {
    *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("SDL_GL_CreateContext(GLES 3.0): ") + SDL_GetError();
    // Close copes with the null context, destroys the window and shuts SDL down, which undoes the
    // half-finished open.
    Close();
    return false;
  }
  // Applies to the current context, so it has to follow context creation. An interval of 1 waits
  // for the display's refresh on each swap.
  SDL_GL_SetSwapInterval(1);
  return true;
}

void Close() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  SDL_Quit();
}

void Swap() {
  SDL_GL_SwapWindow(window);
}

bool Pump() {
  SDL_Event e;
  bool open = true;
  int w = 0, h = 0;
  // The height is needed to flip y: in a window 600 high, SDL's top row 0 becomes 599 and its
  // bottom row 599 becomes 0.
  SDL_GetWindowSize(window, &w, &h);
  while (SDL_PollEvent(&e)) {
    // The loop goes on after a quit, so input queued behind it is still delivered before the
    // caller hears that the window closed.
    if (e.type == SDL_QUIT) open = false;
    // Pointer input goes to the engine in screen pixels, origin bottom left.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      if (e.type == SDL_MOUSEBUTTONDOWN) pointerDown = true;
      if (e.type == SDL_MOUSEBUTTONUP) pointerDown = false;
      engine::Input::QueuePointer(glm::vec2(x, h - 1 - y), pointerDown);
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      engine::KeyCode key = KeyOf(e.key.keysym.sym);
      if (key != engine::KeyCode::None) engine::Input::QueueKey(key, e.type == SDL_KEYDOWN);
    }
    if (e.type == SDL_TEXTINPUT) engine::Input::QueueText(e.text.text);
    if (e.type == SDL_MOUSEWHEEL) engine::Input::QueueScroll(static_cast<float>(e.wheel.y));
  }
  return open;
}

void DrawableSize(int* width, int* height) {
  SDL_GL_GetDrawableSize(window, width, height);
}

#else
bool Open(const DeviceOptions&, std::string* error) {
  *error = "this build has no window support (SDL2 was not found)";
  return false;
}
void Close() {}
void Swap() {}
// Reporting a closed window ends a loop that runs while Pump returns true.
bool Pump() {
  return false;
}
void DrawableSize(int*, int*) {}
#endif

}  // namespace gfx::window
