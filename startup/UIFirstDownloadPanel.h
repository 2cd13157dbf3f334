#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace resources {
class DownloadVersions;
class Operation;
}  // namespace resources
namespace widgets {
class UILabel;
class UISlider;
class UITexture;
}  // namespace widgets

namespace startup {

enum class DownloadUIType : std::int32_t {
  NetError = 0,
  CheckUpdate = 1,
  Download = 2,
  DownApp = 3
};

// The progress panel: background, tip line and progress bar while the update is examined and
// downloaded, and a failure box whose only button ends the game.
class UIFirstDownloadPanel : public std::enable_shared_from_this<UIFirstDownloadPanel> {
 public:
  // The open panel; set by Create, cleared by ClosePanel.
  static std::shared_ptr<UIFirstDownloadPanel> instance;

  static constexpr const char* kTipsPath = "root/CheckingUpdate/Tips";
  static constexpr const char* kSliderGroupPath = "root/CheckingUpdate/updateslidernew";
  static constexpr const char* kSliderPath = "root/CheckingUpdate/updateslidernew/slider_loading";
  static constexpr const char* kBackgroundPath = "root/CheckingUpdate/Texture";
  static constexpr const char* kFailureBoxPath = "root/UpdateResource";
  static constexpr const char* kConfirmPath = "root/UpdateResource/confirm";
  static constexpr const char* kErrorPath = "root/UpdateResource/background/message";
  static constexpr const char* kBackgroundTexture = "Texture/bg_denglu";

  UIFirstDownloadPanel();

  engine::SceneObject* panelObject() const { return panelObject_.get(); }
  // The shell's built-in text 1, for the moving progress.
  std::string movingTips;
  // The formatted total download size; fixed at the first progress report.
  std::string maxDownload;

  widgets::UILabel* tipsLabel();
  engine::SceneObject* go_sliderUpdaete();
  widgets::UISlider* updateProgress();
  widgets::UITexture* showBg();
  engine::SceneObject* UpdateResource();
  engine::SceneObject* btn_update();
  widgets::UILabel* errorLabel();

  void Create(engine::SceneObject* go);
  void Init();
  void OnBgLoadComplete();
  void ShowUpdateView();
  void RefreshTips(const std::string& tips);
  void RefreshMovingrogress(float percent);
  void RefreshUnRarProgress(float progress);
  void RefreshData(DownloadUIType type);
  // The size check found something to fetch: show the progress view and start the download.
  void OnCheckFinish(bool needUpdate);
  void ClosePanel();

  void ShowBg();
  void OnFailed();
  // The failure box with `reason` as its text; the start-up stops there.
  void ShowFailure(const std::string& reason);
  // Ends the start-up where the player sees why: the open panel's failure box, else a red tip.
  static void Fail(const std::string& reason);
  void PreDownloadOrEnterGame();
  void RefreshDownloadProgress(resources::DownloadVersions* down);
  void OnPreDownloadComplete(resources::Operation* operation);
  void OnUpdateConfirmClick(engine::SceneObject* go);

 private:
  engine::ObjectRef<engine::SceneObject> panelObject_;
  engine::ObjectRef<widgets::UILabel> tipsLabel_;
  engine::ObjectRef<engine::SceneObject> sliderGroup_;
  engine::ObjectRef<widgets::UISlider> slider_;
  engine::ObjectRef<widgets::UITexture> background_;
  engine::ObjectRef<engine::SceneObject> failureBox_;
  engine::ObjectRef<engine::SceneObject> confirm_;
  engine::ObjectRef<widgets::UILabel> errorLabel_;
};

}  // namespace startup
