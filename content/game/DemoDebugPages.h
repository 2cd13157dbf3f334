#pragma once

namespace demogame {

// When the debug window exists, adds the two profiler pages that the window leaves to loaded
// code (collections and shader variants) and lets the collection page look into the demo's
// own state ("Demo.DemoGame"). Safe to call on every load of the module.
void AddDemoDebugPages();

}  // namespace demogame
