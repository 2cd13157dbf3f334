/*
 * Shows the update's progress and leads the start-up out of it: success initialises the version
 * data and closes the panel, while a failed progress report opens a box with the reason. The
 * update logic drives the panel through two callbacks, one for progress and one for completion.
 * Create sets the static instance and ClosePanel clears it; the static Fail uses it to choose
 * between the box and a red tip. The panel must be owned by a shared pointer before Create is
 * called.
 */
#include "startup/UIFirstDownloadPanel.h"

#include "core/CSString.h"
#include "core/UtilityFrame.h"
#include "host/StartupStep.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/EngineLog.h"
#include "resources/AssetTools.h"
#include "resources/Download.h"
#include "resources/DownloadVersions.h"
#include "resources/Versions.h"
#include "startup/CSStringTip.h"
#include "startup/StartupHelpers.h"
#include "startup/UpdateLogic.h"
#include "ui/UIStaticMethod.h"
#include "ui/UITips.h"
#include "widgets/UIEventListener.h"
#include "widgets/UILabel.h"
#include "widgets/UISlider.h"
#include "widgets/UITexture.h"

namespace startup {

using engine::EngineLog;
using resources::DownloadVersions;
using resources::OperationStatus;

std::shared_ptr<UIFirstDownloadPanel> UIFirstDownloadPanel::instance;

UIFirstDownloadPanel::UIFirstDownloadPanel() : movingTips(core::CSString::tip.at(1)) {}

// Like the lookups after it, this gives null when the template lacks the path or the panel's
// object is gone, so test the result before using it.
widgets::UILabel* UIFirstDownloadPanel::tipsLabel() {
  return PanelWidget(tipsLabel_, panelObject_, kTipsPath);
}
engine::SceneObject* UIFirstDownloadPanel::go_sliderUpdaete() {
  return PanelWidget(sliderGroup_, panelObject_, kSliderGroupPath);
}
widgets::UISlider* UIFirstDownloadPanel::updateProgress() {
  return PanelWidget(slider_, panelObject_, kSliderPath);
}
widgets::UITexture* UIFirstDownloadPanel::showBg() {
  return PanelWidget(background_, panelObject_, kBackgroundPath);
}
engine::SceneObject* UIFirstDownloadPanel::UpdateResource() {
  return PanelWidget(failureBox_, panelObject_, kFailureBoxPath);
}
engine::SceneObject* UIFirstDownloadPanel::btn_update() {
  return PanelWidget(confirm_, panelObject_, kConfirmPath);
}
widgets::UILabel* UIFirstDownloadPanel::errorLabel() {
  return PanelWidget(errorLabel_, panelObject_, kErrorPath);
}

void UIFirstDownloadPanel::Create(engine::SceneObject* go) {
  instance = shared_from_this();
  panelObject_ = go;
  Init();
  ShowBg();
}

void UIFirstDownloadPanel::Init() {
  engine::SceneObject* button = btn_update();
  if (!button) return;
  auto self = shared_from_this();
  // Assigned, not added, so the button has this one handler however often Init runs. The captured
  // pointer keeps the panel alive as long as the listener holds the handler.
  widgets::UIEventListener::Get(button)->onClick = [self](engine::SceneObject* go) {
    self->OnUpdateConfirmClick(go);
  };
}

void UIFirstDownloadPanel::ShowBg() {
  widgets::UITexture* bg = showBg();
  // With a texture already in place only the fitting is left to do, and a missing background goes
  // the same way to be logged there. Otherwise the fitting waits for the load.
  if (!bg || bg->mainTexture()) {
    OnBgLoadComplete();
    return;
  }
  auto self = shared_from_this();
  resources::AssetTools::LoadTextureByRelateName(bg->sceneObject(), kBackgroundTexture, true,
                                                 [self] { self->OnBgLoadComplete(); });
}

void UIFirstDownloadPanel::OnBgLoadComplete() {
  // Looked up again instead of being captured by the load callback, because the panel may have
  // closed in the meantime.
  widgets::UITexture* bg = showBg();
  // A template without the background, or a panel closed while the texture loaded.
  if (!bg) {
    EngineLog::Warning(std::string("UIFirstDownloadPanel: no background at ") + kBackgroundPath);
    return;
  }
  FitBackground(bg);
}

void UIFirstDownloadPanel::ShowUpdateView() {
  const bool visible = UpdateLogic::Instance().isUpdate;
  ui::UIStaticMethod::CustomActive(go_sliderUpdaete(), visible);
  ui::UIStaticMethod::CustomActive(tipsLabel(), visible);
}

void UIFirstDownloadPanel::OnCheckFinish(bool /*needUpdate*/) {
  ShowUpdateView();
  // The argument plays no part: whether an update is due is read from UpdateLogic. Builds that do
  // not download stop here with the view refreshed.
  if (IsDownloadPlatform()) PreDownloadOrEnterGame();
}

void UIFirstDownloadPanel::PreDownloadOrEnterGame() {
  RefreshTips(CSStringTip::CHECK_RESOURCE_UPDATE);
  if (widgets::UISlider* slider = updateProgress();
      slider && !slider->sceneObject()->activeInHierarchy())
    slider->sceneObject()->SetActive(true);
  // Both callbacks share ownership, so the panel object stays valid for a late report even after
  // ClosePanel has dropped the instance.
  auto self = shared_from_this();
  UpdateLogic::Instance().UpdateGame(
      [self](DownloadVersions* down) { self->RefreshDownloadProgress(down); },
      [self](resources::Operation* operation) { self->OnPreDownloadComplete(operation); });
}

void UIFirstDownloadPanel::RefreshTips(const std::string& tips) {
  if (widgets::UILabel* label = tipsLabel()) label->SetText(tips);
}

void UIFirstDownloadPanel::RefreshDownloadProgress(DownloadVersions* down) {
  // Tested before the update state, so a failure in any phase shows its error and not the text for
  // moving files.
  if (down->status == OperationStatus::Failed) {
    ShowFailure(down->error);
    return;
  }
  if (down->updateState != DownloadVersions::UpdateState::Down) {
    RefreshTips(CSStringTip::MOVE_UPDATE_RES);
    return;
  }
  if (widgets::UISlider* slider = updateProgress()) slider->SetValue(down->progress);
  // Formatted at the first report of the download phase and reused for the later ones.
  if (maxDownload.empty()) maxDownload = core::UtilityFrame::FormatBytes(down->totalSize);
  // The pattern's {0} is the amount downloaded, {1} the total and {2} the current bandwidth.
  RefreshTips(FormatText(CSStringTip::UPDATE_GAME,
                         {core::UtilityFrame::FormatBytes(down->downloadedBytes), maxDownload,
                          core::UtilityFrame::FormatBytes(resources::Download::TotalBandwidth)}));
}

void UIFirstDownloadPanel::OnFailed() {
  if (engine::SceneObject* box = UpdateResource()) box->SetActive(true);
}

void UIFirstDownloadPanel::ShowFailure(const std::string& reason) {
  // The text is set before the box opens. A template without the label still gets the box and the
  // stop.
  if (widgets::UILabel* label = errorLabel()) label->SetText(reason);
  OnFailed();
  host::StartupStep::Fail(reason);
}

void UIFirstDownloadPanel::Fail(const std::string& reason) {
  // The instance is empty before the panel is created and after it closes, and its scene object
  // may be gone earlier; the reason then goes to a red tip. ShowFailure records the stop itself,
  // hence the return.
  if (instance && instance->panelObject()) {
    instance->ShowFailure(reason);
    return;
  }
  ui::UITips::ShowRedTips(reason, UpdateLogic::kCheckErrorFontSize);
  host::StartupStep::Fail(reason);
}

void UIFirstDownloadPanel::OnPreDownloadComplete(resources::Operation* operation) {
  if (!operation) {
    EngineLog::Info("DownloadVersions operation is null");
    return;
  }
  // Anything but success leaves the panel open and the version data uninitialised.
  if (operation->status != OperationStatus::Success) {
    EngineLog::Error("download error:0001");
    return;
  }
  RefreshTips(CSStringTip::UPDATE_OVER);
  resources::Versions::InitializeData();
  ClosePanel();
}

void UIFirstDownloadPanel::ClosePanel() {
  auto keep = shared_from_this();  // `instance` may hold the last reference
  if (engine::SceneObject* go = panelObject()) engine::Object::Destroy(go);
  // From here on the static Fail has no panel and falls back to the red tip.
  instance.reset();
}

void UIFirstDownloadPanel::OnUpdateConfirmClick(engine::SceneObject* /*go*/) {
  // On other builds the click does nothing and the box stays open.
  if (IsDownloadPlatform()) net::QuDaoInterface::Instance().FinishGame();
}

void UIFirstDownloadPanel::RefreshMovingrogress(float percent) {
  // Despite its name the parameter is a fraction: 0.256 is shown as "25.60".
  RefreshTips(FormatText(movingTips, {FixedTwo(percent * 100.0f)}));
}

void UIFirstDownloadPanel::RefreshUnRarProgress(float progress) {
  if (!tipsLabel()) return;
  // Exactly 0 means starting and a negative value means failure. Between 0 and 1 the value is a
  // fraction, so 0.5 gives "50.00", and from 1 up the text is a plain "100" without decimals.
  if (progress == 0.0f)
    RefreshTips(CSStringTip::INIT_RESOURCE);
  else if (progress < 0.0f)
    RefreshTips(CSStringTip::INIT_RESOURCE_FAIL);
  else if (progress < 1.0f)
    RefreshTips(FormatText(CSStringTip::INIT_GAME_RESOURCE, {FixedTwo(progress * 100.0f)}));
  else
    RefreshTips(FormatText(CSStringTip::INIT_GAME_RESOURCE, {"100"}));
}

void UIFirstDownloadPanel::RefreshData(DownloadUIType type) {
  // Other types are ignored, and the false has no effect because OnCheckFinish does not read it.
  if (type == DownloadUIType::Download) OnCheckFinish(false);
}

}  // namespace startup
