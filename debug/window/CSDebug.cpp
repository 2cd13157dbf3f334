/*
 * Registers the debug bridge component with the engine under its class name.
 */
#include "debug/window/CSDebug.h"

namespace RJFramework {

WRENHOLD_COMPONENT(CSDebug);

}  // namespace RJFramework
