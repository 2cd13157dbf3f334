#pragma once

#include <string>

namespace render {

class TQRenderPipelineAsset;

// Loads the pipeline's settings file (and the profile and lookup texture it names) and makes it
// the render pipeline of the graphics settings: from the next rendered frame on, every camera
// goes through it. Replaces an earlier installed asset. False with the reason, naming the path,
// when the file cannot be read; the engine then keeps its current renderer.
bool InstallPipeline(const std::string& settingsPath, std::string* error = nullptr);
// Goes back to the engine's built-in renderer and frees the installed asset. A program that
// installed one calls this before it shuts the device down and returns from main: freeing the
// pipeline clears shader globals and GPU objects, which static destruction frees first.
void UninstallPipeline();
// The installed asset, or null.
TQRenderPipelineAsset* InstalledPipelineAsset();

}  // namespace render
