#pragma once

#include <string>

namespace player {

// The sample scene: a camera, one directional light with shadows, a ground plane, a turning
// cube, a sphere and a column under a gradient sky. Builds into the current scene; the meshes
// and materials live for the process. The graphics device must be started.
void BuildSampleScene();
// Renders one frame of the active cameras to the screen and presents it (in the frame loop the
// render hook is gfx::RenderFrame and the player calls gfx::Device::Present after the frame).
void RenderSampleFrame();
// The screen as a PNG; false with the reason (and the path) on failure.
bool SaveScreenshot(const std::string& path, std::string* error);

}  // namespace player
