/*
 * Fetches the client configuration and starts the resource update with the version it names. Check
 * starts a coroutine that sends the request and waits; when the request fails, it goes round once
 * more with the stand-by address. Take then reads the answer and passes control to UpdateLogic.
 * Failures that end the check are shown on the first download panel.
 */
#include "startup/CheckVersionLogic.h"

#include <stdexcept>
#include <string_view>

#include "host/CoroutineManager.h"
#include "host/StartupStep.h"
#include "platform/engine/EngineLog.h"
#include "platform/http/WebRequest.h"
#include "startup/CSStringTip.h"
#include "startup/HotStartAppUrl.h"
#include "startup/ServerAnswers.h"
#include "startup/StartupHelpers.h"
#include "startup/UIFirstDownloadPanel.h"
#include "startup/UpdateLogic.h"
#include "ui/UITips.h"

namespace startup {

using engine::EngineLog;

std::unique_ptr<CheckVersionLogic> CheckVersionLogic::m_Instance;

namespace {
// What an error of the check is logged after.
constexpr std::string_view kErrorPrefix = "Error code 2: ";
}  // namespace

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
  // Also covers Take and the start of the update, so an exception from them reaches the panel
  // instead of leaving the coroutine.
  try {
    if (!request->HasError()) {
      // An empty answer ends the check at once; only a failed request leads to the stand-by
      // address.
      if (request->text().empty()) {
        EngineLog::Error("resourceInfo text data is null");
        Fail("resourceInfo text data is null");
      } else {
        Take(request->text());
      }
    } else if (m_IsStandByDomain) {
      EngineLog::Error("CheckVersionLogic.StartCheck   " + request->error());
      ui::UITips::ShowCenterInfo(CSStringTip::CHECK_UPDATE_RES, kFailureTipSeconds,
                                 kFailureTipColorType);
      Fail(request->error());
    } else {
      // Must be set before Check: the new request then uses the other address, and if it fails
      // too, the branch above ends the check instead of looping.
      m_IsStandByDomain = true;
      Check();
    }
  } catch (const std::exception& e) {
    LogCaught(kErrorPrefix, e);
    Fail(e.what());
  }
}

void CheckVersionLogic::Take(std::string_view text) {
  const ClientConfiguration config = ReadClientConfiguration(text);
  if (config.notAnObject) {
    EngineLog::Error(config.error);
    Fail(config.error);
    return;
  }
  if (!config.ok()) {
    LogCaught(kErrorPrefix, std::invalid_argument(config.error));
    Fail(config.error);
    return;
  }
  // A field absent from the configuration keeps its present value, so CheckUpdate may get the
  // earlier ResVersion.
  if (config.resVersion) ResVersion = *config.resVersion;
  if (config.showUpdateTip) showUpdateTip = *config.showUpdateTip;
  UpdateLogic::Instance().CheckUpdate(ResVersion);
}

}  // namespace startup
