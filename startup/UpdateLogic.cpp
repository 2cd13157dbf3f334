#include "startup/UpdateLogic.h"

#include "host/CoroutineManager.h"
#include "host/InitializeDll.h"
#include "host/ModuleFromBundle.h"
#include "host/StartupStep.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Versions.h"
#include "startup/CSStringTip.h"
#include "startup/CheckVersionLogic.h"
#include "startup/StartupHelpers.h"
#include "startup/UIFirstDownloadPanel.h"
#include "startup/UIManagerHot.h"
#include "startup/UIUpdateTips.h"
#include "ui/UITips.h"

namespace startup {

using engine::EngineLog;
using resources::OperationStatus;

std::shared_ptr<UpdateLogic> UpdateLogic::m_Instance;

UpdateLogic& UpdateLogic::Instance() {
  if (!m_Instance) m_Instance = std::make_shared<UpdateLogic>();
  return *m_Instance;
}

void UpdateLogic::Destroy() {
  m_Instance.reset();
}

void UpdateLogic::CheckUpdate(const std::string& resVersionOnServer) {
  host::StartupStep::Set(host::StartupStep::Value::Check);
  resources::Versions::ServerResVersion = resVersionOnServer;
  host::CoroutineManager::StartRoutine(StartCheck());
}

void UpdateLogic::ShowCheckError(const std::string& error) {
  ui::UITips::ShowRedTips(CSStringTip::CHECK_UPDATE_ERROR + "   " + error, kCheckErrorFontSize);
  host::StartupStep::Fail(CSStringTip::CHECK_UPDATE_ERROR + "   " + error);
}

bool UpdateLogic::Commit(std::string* error) {
  const auto& catalogue = updateVersions->assets ? updateVersions->assets->catalogue : nullptr;
  // Code that the player's key did not sign must never become the local version: refused now,
  // the installed version stays and starts at the next launch.
  if (!catalogue) {
    *error = "the server catalogue is missing";
    return false;
  }
  return host::VerifyCodePackages(*catalogue, error) && updateVersions->Override(error);
}

void UpdateLogic::StartInstalled() {
  resources::Versions::InitializeData();
  if (UIFirstDownloadPanel::instance) UIFirstDownloadPanel::instance->ClosePanel();
}

engine::Routine UpdateLogic::StartCheck() {
  auto self = shared_from_this();
  updateVersions = resources::Versions::UpdateAsync();
  // An operation that has its answer already is not waited for: a frame each would add up.
  if (!updateVersions->isDone()) co_await engine::WaitDone(updateVersions);
  if (updateVersions->status == OperationStatus::Failed) {
    if (updateVersions->assets && updateVersions->assets->cacheUnwritable) {
      // Nothing is known about the server, and nothing was changed: the installed version runs.
      EngineLog::Warning(
          "UpdateLogic: the version check cannot write its cache, the installed "
          "version starts: " +
          updateVersions->error);
      StartInstalled();
      co_return;
    }
    ShowCheckError(updateVersions->error);
    co_return;
  }
  getDownloadSize = resources::Versions::GetDownloadSizeAsync(updateVersions);
  if (!getDownloadSize->isDone()) co_await engine::WaitDone(getDownloadSize);
  // A failed size check knows nothing about what is missing: neither making the server version
  // local nor starting the game over missing packages is safe.
  if (getDownloadSize->status == OperationStatus::Failed) {
    EngineLog::Error("UpdateLogic: the size check failed: " + getDownloadSize->error);
    ShowCheckError(getDownloadSize->error);
    co_return;
  }
  // The road follows the lists, not the byte sums: an entry of 0 bytes is still an entry.
  const bool toFetch = !getDownloadSize->result.empty();
  const bool toDelete = !getDownloadSize->deletes.empty();
  const std::int64_t totalSize = getDownloadSize->totalSize;
  isUpdate = toFetch;
  if (!toFetch && !toDelete) {
    std::string error;
    if (!Commit(&error)) {
      UIFirstDownloadPanel::Fail(error);
      co_return;
    }
    StartInstalled();
  } else if (!toFetch) {
    UpdateGame({}, [self](resources::Operation* done) { self->OnPreDownloadComplete(done); });
  } else if (CheckVersionLogic::Instance().showUpdateTip) {
    constexpr float kPerKilo = 1.0f / 1024.0f;
    m_Content = FixedTwo(static_cast<float>(totalSize) * kPerKilo * kPerKilo);
    OpneUIUpdateTips();
  } else {
    RefreshFirstDownloadPanel();
  }
}

void UpdateLogic::RefreshFirstDownloadPanel() {
  if (UIFirstDownloadPanel::instance) {
    UIFirstDownloadPanel::instance->OnCheckFinish(false);
    return;
  }
  UIManagerHot::CreatePanel("UIFirstDownloadPanel", ui::UILayerType::Window,
                            [](engine::SceneObject* go) {
                              auto panel = std::make_shared<UIFirstDownloadPanel>();
                              panel->Create(go);
                              panel->OnCheckFinish(false);
                            });
}

void UpdateLogic::OpneUIUpdateTips() {
  if (UIUpdateTips::instance) {
    ShowTips();
    return;
  }
  auto self = shared_from_this();
  UIManagerHot::CreatePanel("UIUpdateTips", ui::UILayerType::Tips, [self](engine::SceneObject* go) {
    auto tips = std::make_shared<UIUpdateTips>();
    tips->Create(go);
    self->ShowTips();
  });
}

void UpdateLogic::ShowTips() {
  host::StartupStep::Set(host::StartupStep::Value::SizeDialog);
  auto self = shared_from_this();
  UIUpdateTips::instance->Show(FormatText(CSStringTip::UPDATE_TIPS, {m_Content}),
                               [self](std::int32_t answer) {
                                 if (answer == 0)
                                   self->RefreshFirstDownloadPanel();
                                 else
                                   EngineLog::Info("Close update tips");
                               });
}

void UpdateLogic::UpdateGame(Updated updated, Completed completed) {
  if (updateVersions && getDownloadSize) {
    host::CoroutineManager::StartRoutine(StartUpdate(std::move(updated), std::move(completed)));
    return;
  }
  EngineLog::Error(" updateVersions or getDownloadSize is null");
  if (completed) completed(nullptr);
}

engine::Routine UpdateLogic::StartUpdate(Updated updated, Completed completed) {
  host::StartupStep::Set(host::StartupStep::Value::Download);
  auto self = shared_from_this();
  auto download = resources::Versions::DownloadAsync(getDownloadSize);
  if (updated) download->updated.Add(updated);
  if (!download->isDone()) co_await engine::WaitDone(download);
  if (download->status == OperationStatus::Success) {
    // The update is whole only once it is local: a commit that fails fails the update, and the
    // observer shows it as it shows a failed download.
    std::string error;
    if (!updateVersions || !Commit(&error)) {
      download->Finish(error.empty() ? "the update check is gone" : error);
      download->updated.Invoke(download.get());
    } else if (engine::SceneObject* tips = engine::SceneObject::Find(kUpdateTipsPath)) {
      tips->SetActive(false);
    }
  }
  if (updateVersions) updateVersions->Dispose();
  updateVersions.reset();
  getDownloadSize.reset();
  if (completed) completed(download.get());
}

void UpdateLogic::OnPreDownloadComplete(resources::Operation* completed) {
  // Starting the game over a failed update would run it on packages that are not there.
  if (!completed || completed->status != OperationStatus::Success) {
    EngineLog::Error("UpdateLogic: the update did not complete; the game module is not loaded");
    UIFirstDownloadPanel::Fail(completed ? completed->error : "the update did not start");
    return;
  }
  host::InitializeDll::Create()->Start();
}

}  // namespace startup
