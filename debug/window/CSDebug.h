#pragma once

#include "debug/window/ComponentSingleton.h"

namespace RJFramework {

// The boot's persistent debug command bridge, on the kept scene object "CSDebug" (made by
// instance()). The loaded code opens the debug window on it (CSDebug_Online).
class CSDebug : public ComponentSingleton<CSDebug> {};

}  // namespace RJFramework
