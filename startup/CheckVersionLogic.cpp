#include "startup/CheckVersionLogic.h"

#include <nlohmann/json.hpp>

#include "core/Platform.h"
#include "host/CoroutineManager.h"
#include "host/StartupStep.h"
#include "platform/engine/EngineLog.h"
#include "platform/http/WebRequest.h"
#include "resources/JsonText.h"
#include "resources/Versions.h"
#include "startup/CSStringTip.h"
#include "startup/HotStartAppUrl.h"
#include "startup/StartupHelpers.h"
#include "startup/UIFirstDownloadPanel.h"
#include "startup/UpdateLogic.h"
#include "ui/UITips.h"

namespace startup {

using engine::EngineLog;

std::unique_ptr<CheckVersionLogic> CheckVersionLogic::m_Instance;

CheckVersionLogic& CheckVersionLogic::Instance() {
  if (!m_Instance) m_Instance = std::make_unique<CheckVersionLogic>();
  return *m_Instance;
}

void CheckVersionLogic::Check() {
  host::StartupStep::Set(host::StartupStep::Value::Configuration);
  host::CoroutineManager::StartRoutine(StartCheck());
}

void CheckVersionLogic::Fail(const std::string& reason) {
  UIFirstDownloadPanel::Fail(CSStringTip::CHECK_UPDATE_RES + "   " + reason);
}

engine::Routine CheckVersionLogic::StartCheck() {
  auto request = http::WebRequest::Get(HotStartAppUrl::GetResUpdateInfo(m_IsStandByDomain));
  request->Send();
  co_await engine::WaitDone(request);
  try {
    if (!request->HasError()) {
      if (request->text().empty()) {
        EngineLog::Error("resourceInfo text data is null");
        Fail("resourceInfo text data is null");
      } else if (ParseResInfoJsonData(std::string(request->text()))) {
        UpdateLogic::Instance().CheckUpdate(ResVersion);
      } else {
        Fail("resourceInfo json data is null");
      }
    } else if (m_IsStandByDomain) {
      EngineLog::Error("CheckVersionLogic.StartCheck   " + request->error());
      ui::UITips::ShowCenterInfo(CSStringTip::CHECK_UPDATE_RES, kFailureTipSeconds,
                                 kFailureTipColorType);
      Fail(request->error());
    } else {
      m_IsStandByDomain = true;
      Check();
    }
  } catch (const std::exception& e) {
    LogCaught("Error code 2: ", e);
    Fail(e.what());
  }
}

bool CheckVersionLogic::ParseResInfoJsonData(const std::string& text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    EngineLog::Error("resourceInfo json data is null");
    return false;
  }
  resources::Versions::ParseParameterList(json);
  auto value = [&](const char* key) { return resources::JsonText(json.at(key), key); };
  const bool hasAndroid = json.contains("adResVersion");
  if (hasAndroid) ResVersion = value("adResVersion");
  if (core::Platform::IsAndroid && hasAndroid)
    ResVersion = value("adResVersion");
  else if (core::Platform::IsIOS && json.contains("iosResVersion"))
    ResVersion = value("iosResVersion");
  else if (core::Platform::IsWebGL && json.contains("webResVersion"))
    ResVersion = value("webResVersion");
  if (auto tip = json.find("ShowUpdateTip"); tip != json.end() && !tip->is_null()) {
    const std::string flag = resources::JsonText(*tip, "ShowUpdateTip");
    showUpdateTip = flag == "true" || flag == "True";
  }
  return true;
}

}  // namespace startup
