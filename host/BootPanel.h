#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace host {

// The boot progress panel's component: runs the boot chain as a routine from its first frame
// up to the start module's "InIt". Each step that fails stops the chain with a log line.
class BootPanel : public engine::Component {
 public:
  static constexpr std::string_view kStartData = "ScriptableObject/StartData";
  static constexpr std::string_view kMetaDataFolder = "MetaData/";
  // The resident libraries whose metadata images go to the module loader, in this order.
  static constexpr std::array<std::string_view, 5> kMetadataModules = {"Core", "Host", "Resources",
                                                                       "UI", "Net"};
  // Where the progress bar stands once the catalogue and the package table are read.
  static constexpr float kProgressAfterTables = 0.4f;

  void OnStart() override;
  // The progress bar's value (0 without a bar).
  float progress() const;

 private:
  engine::Routine BootChain();
  void SetProgress(float value);
};

}  // namespace host
