#include "debug/pages/DebugAssetsDownloadPanel.h"

namespace RJFramework {

void DebugAssetsDownloadPanel::DrawContent() {
  // The download kinds have no rows yet: the page stays empty.
}

}  // namespace RJFramework
