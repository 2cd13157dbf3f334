/*
 * Registers CloudTransform as a component and has no other code.
 */
#include "render/CloudTransform.h"

namespace render {

WRENHOLD_COMPONENT(CloudTransform);

}  // namespace render
