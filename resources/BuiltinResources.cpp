/*
 * Looks up small resources by name, taking a file in the "Resources" folder of the read-only data
 * path before an entry of an in-memory map. Load does the lookup; LoadText and LoadTemplate build
 * on it, so the name check and the order of sources are the same for all three. The registering
 * functions change only the map, so a file of the same name still wins over whatever they put
 * there. Nothing here locks the map, so changes and lookups must not overlap between threads.
 */
#include "resources/BuiltinResources.h"

#include <map>

#include "platform/engine/Application.h"
#include "platform/packages/Formats.h"
#include "resources/AssetObjects.h"
#include "resources/Files.h"

namespace resources {
namespace {

// The boot progress panel: a panel with a tip and the progress bar that the boot chain moves.
constexpr std::string_view kMainPanel = R"({
  "name": "MainPanel",
  "layer": 5,
  "components": [
    { "type": "UIPanel", "fields": { "depth": 100 } },
    { "type": "BootPanel" }
  ],
  "children": [
    { "name": "Tip", "layer": 5, "position": [0, -300, 0],
      "components": [ { "type": "UILabel", "fields": {
          "font": "Font/simhei", "fontSize": 24, "overflowMethod": 2, "depth": 1,
          "pivot": "Center", "color": "efe7d0", "text": "正在初始化资源，请稍等..." } } ] },
    { "name": "ProgressBar", "layer": 5, "position": [0, -340, 0],
      "components": [ { "type": "UISlider", "fields": { "value": 0 } } ] }
  ]
})";

// Common characters placed in the CJK font's texture before first use, so that the first
// screens do not rasterise glyph by glyph.
constexpr std::string_view kPreChinese =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对"
    "可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同"
    "三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定"
    "女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信北少关并内加化"
    "由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神数件安表原车白应"
    "路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共风战干接它许"
    "八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远资队跟带"
    "花快条院变联言权往展该领传近留红治决周保达办运武半候七必城父强步完革深区即求品士转量空甚众技轻"
    "程告江语英基派满式李息写呢识极令黄德收脸钱党倒未持取设始版双历越史商千片容研像找友孩站广改议形"
    "委早房音火际则首单据导影失拿网香似斯专石若兵弟谁校读志飞观争究包组造落视济喜离虽坏兴切送游戏资"
    "源更新下载初始化正在请稍等进入失败重启检测版本文件异常登陆取消确定服务器选择网速准备解压流量消"
    "耗"
    "数据获取列表移动提示当前大小是否过程包括";

// The transparent std::less<> lets find take a string_view without building a std::string first.
struct Registry {
  std::map<std::string, std::string, std::less<>> entries;
  Registry() { RestoreDefaults(); }
  // Overwrites just these two keys: entries registered under other names stay.
  void RestoreDefaults() {
    entries["MainPanel"] = std::string(kMainPanel);
    entries["Font/PreChinese"] = std::string(kPreChinese);
  }
};

// Built on first use, so static initialisers may call it, and never deleted, so it stays usable
// during shutdown.
Registry& registry() {
  static auto* r = new Registry();
  return *r;
}

}  // namespace

// `out` is replaced only on success, and `error` must not be null.
bool BuiltinResources::Load(std::string_view name, std::vector<std::uint8_t>* out,
                            std::string* error) {
  // The name becomes part of a file path below, so it is checked before the path is built.
  if (std::string why = packages::CheckName(name); !why.empty()) {
    *error = "built-in resource: " + why;
    return false;
  }
  const std::string path = files::Join(engine::Application::readOnlyDataPath(),
                                       std::string(kFolder) + "/" + std::string(name));
  std::string text;
  if (files::Exists(path)) {
    // A file that exists but cannot be read fails the load; it does not fall back to the map
    // entry.
    if (!files::ReadText(path, &text, error)) return false;
  } else if (auto it = registry().entries.find(name); it != registry().entries.end()) {
    text = it->second;
  } else {
    *error = "built-in resource \"" + std::string(name) + "\" is missing (looked for " + path + ")";
    return false;
  }
  out->assign(text.begin(), text.end());
  return true;
}

bool BuiltinResources::LoadText(std::string_view name, std::string* out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!Load(name, &bytes, error)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

std::unique_ptr<TemplateAsset> BuiltinResources::LoadTemplate(std::string_view name,
                                                              std::string* error) {
  std::string text;
  if (!LoadText(name, &text, error)) return nullptr;
  // The quoted name goes in as the origin, so that a parse error says which resource is broken.
  return TemplateAsset::Parse(std::string(name), text,
                              "built-in resource \"" + std::string(name) + "\"", error);
}

void BuiltinResources::Register(std::string name, std::string bytes) {
  registry().entries[std::move(name)] = std::move(bytes);
}

void BuiltinResources::Unregister(std::string_view name) {
  // An unknown name is ignored.
  if (auto it = registry().entries.find(name); it != registry().entries.end())
    registry().entries.erase(it);
}

void BuiltinResources::RestoreDefaults() {
  registry().RestoreDefaults();
}

}  // namespace resources
