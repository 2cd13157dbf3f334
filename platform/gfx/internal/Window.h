#pragma once

#include <string>

#include "platform/gfx/Device.h"

// The optional SDL2 window (player --window). Without SDL2 Open fails with a reason.
namespace gfx::window {
bool Open(const DeviceOptions& options, std::string* error);
void Close();
void Swap();
bool Pump();
void DrawableSize(int* width, int* height);
}  // namespace gfx::window
