#include "core/PlayerSettings.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "platform/device/QualitySettings.h"
#include "platform/engine/JsonNumber.h"

namespace core {
namespace {

// A host is "name:port" (the player puts "http://" before it) or an http or https address.
bool WebHost(std::string_view host) {
  auto startsWith = [&](std::string_view scheme) {
    if (host.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(host[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://") ||
         host.find("://") == std::string_view::npos;
}

}  // namespace

PlayerSettings& PlayerSettings::Get() {
  static PlayerSettings settings;
  return settings;
}

bool PlayerSettings::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "player settings: cannot read '" + path + "'";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) {
    error = "player settings: '" + path + "' is not a JSON object";
    return false;
  }
  for (const char* key :
       {"entryListHost", "configHost", "localNetworkHost", "resourceHost", "logHost"}) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string() && !WebHost(it->get<std::string>())) {
      error = "player settings: '" + path + "': " + key + " \"" + it->get<std::string>() +
              "\" is not an http or https address";
      return false;
    }
  }
  PlayerSettings s = Get();
  auto str = [&](const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  str("entryListHost", s.entryListHost);
  str("configHost", s.configHost);
  str("localNetworkHost", s.localNetworkHost);
  str("resourceHost", s.resourceHost);
  str("modulePublicKey", s.modulePublicKey);
  str("extraCaFile", s.extraCaFile);
  str("logHost", s.logHost);
  str("screenshotDir", s.screenshotDir);
  str("appData", s.appData);
  str("productName", s.productName);
  str("companyName", s.companyName);
  str("applicationIdentifier", s.applicationIdentifier);
  str("version", s.version);
  auto flag = [&](const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  };
  flag("autoClick", s.autoClick);
  flag("debugLog", s.debugLog);
  std::string refused;
  auto number = [&](const char* key, auto& out) {
    if (auto it = j.find(key); it != j.end() && refused.empty())
      refused = engine::ReadJsonNumber(*it, key, out);
  };
  number("channelId", s.channelId);
  number("downloadWorkers", s.downloadWorkers);
  number("lowSpeedBytesPerSecond", s.lowSpeedBytesPerSecond);
  number("lowSpeedSeconds", s.lowSpeedSeconds);
  if (!refused.empty()) {
    error = "player settings: '" + path + "': " + refused;
    return false;
  }
  if (auto it = j.find("quality"); it != j.end()) {
    // The last step that can fail: a bad file changes nothing.
    std::string why;
    if (!device::QualitySettings::Load(*it, why)) {
      error = "player settings: '" + path + "': " + why;
      return false;
    }
  }
  Get() = std::move(s);
  return true;
}

}  // namespace core
