#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/packages/Formats.h"

namespace resources {
class Asset;
}

namespace host {

// Keys of the shell's static resources.
enum class StaticResKey : std::int32_t {
  UI_TIPS = 22,      // the tip-view template of the tips pool
  FONT_SIMHEI = 50,  // the font package "Font/simhei"
};

// The shell's root manager, on "GameState": raises the HTTP connection limit, makes the
// persistent "GameManager" with the managers under it, then calls the loaded code's hook; and
// holds the preloaded static resources by key.
class CSGameManager : public engine::Component {
 public:
  static constexpr int kHttpConnectionLimit = 512;
  static constexpr int kFontPrepareSize = 16;
  static constexpr std::string_view kTipsTemplate = "Prefabs/UITipsView";

  struct StaticObj {
    engine::ObjectRef<engine::Object> obj;  // the loaded object
    std::string path;
    std::shared_ptr<resources::Asset> asset;  // keeps `obj` loaded
  };

  // The live manager, or nullptr.
  static CSGameManager* Instance() { return mInstance.get(); }
  // Set by the loaded code: called once the managers exist.
  static inline std::function<void()> mCSGameManagerInIt;

  std::map<StaticResKey, StaticObj> staticDic;

  // The object stored under `key`, or nullptr when the key is absent.
  engine::Object* GetStaticObj(StaticResKey key) const;

  // Loads the asset `bundleName` as a font into `staticDic` under `resName`, unless the key is
  // there already, and prepares its common glyphs. A load that fails adds nothing (a later call
  // tries again) and gets a log line. Run it on a routine host.
  engine::Routine LoadResAsync(std::string bundleName, StaticResKey resName);
  // The same for an asset of any type (the boot preloads the tip template with it).
  engine::Routine LoadStaticAsync(std::string path, StaticResKey key, packages::AssetType type);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::ObjectRef<CSGameManager> mInstance;
};

}  // namespace host
