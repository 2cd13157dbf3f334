#pragma once

#include <string>

#include "platform/gfx/Image.h"

namespace gfx {

class RenderTexture;

struct DeviceOptions {
  int width = 64;  // screen size in pixels
  int height = 64;
  bool window = false;  // an SDL2 window instead of the headless screen (player --window)
  std::string title = "wrenhold";
};

// The one GLES 3.0 device of the process. Headless: EGL on Mesa's surfaceless platform with an
// offscreen "screen" of the set size. Everything in gfx needs it started first.
class Device {
 public:
  // False with a reason when no device can be had; starting twice keeps the first device.
  static bool Start(const DeviceOptions& options, std::string* error = nullptr);
  static void Shutdown();
  static bool started();
  static bool windowed();

  // The screen (also engine::Screen's size).
  static int screenWidth();
  static int screenHeight();
  static void SetScreenSize(int width, int height);

  // Shows the screen in the window (windowed) and finishes the frame's GL work.
  static void Present();
  // Window events (close, resize); false once the window was closed. Headless: always true.
  static bool PumpWindowEvents();

  // Read-back, rows top-down. The screen, or a render texture's colour (or depth, for depth
  // textures, as grey levels). RGBA32F exact reads for float targets.
  static Image ReadScreen();
  static Image ReadPixels(RenderTexture* texture);
  static FloatImage ReadPixelsFloat(RenderTexture* texture);

  // Waits until the GPU is done (benchmarks).
  static void Finish();
};

}  // namespace gfx
