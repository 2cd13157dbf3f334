#include "debug/CSDebug.h"

namespace RJFramework {

WRENHOLD_COMPONENT(CSDebug);

}  // namespace RJFramework
