/*
 * Moves the demo along a state machine, with one call of AfterFrame after each drawn frame.
 * AfterFrame compares the start-up's current step and the objects on screen with its own step,
 * then waits, saves a picture, clicks or goes on. Scene widgets are clicked through UICamera,
 * while the debug window's controls are located in the GUI trace and tapped with queued pointer
 * events. Settled, the download wait and the game wait share the counter readyFrames_, so a step
 * must not mix two of these waits.
 */
#include "DemoDriver.h"

#include <filesystem>

#include "SampleScene.h"
#include "debug/window/DebugTool.h"
#include "host/StartupStep.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gui/Trace.h"
#include "widgets/kit/UICamera.h"

namespace player {
namespace {
using engine::EngineLog;
using engine::SceneObject;

constexpr int kSettleFrames = 3;
constexpr int kProgressFrames = 15;  // a quarter second of download: a loopback update is short
constexpr int kGameFrames = 60;  // the game module's scene runs this long before the last picture

// The active object at `path` below the panel named `panel` (found at any depth).
SceneObject* Below(const char* panel, const char* path) {
  SceneObject* root = SceneObject::Find(panel);
  if (!root) return nullptr;
  // An empty path stands for the panel itself.
  engine::Transform* t = path[0] ? root->transform().Find(path) : &root->transform();
  // An inactive object counts as absent, so callers wait for it just as they wait for one not yet
  // made.
  return t && t->sceneObject()->activeInHierarchy() ? t->sceneObject() : nullptr;
}

// What the console shows in the demo's picture of it.
void LogConsoleSamples() {
  EngineLog::Info("演示：正在检查资源更新");
  EngineLog::Info("演示：服务器列表已载入，共 2 个服务器");
  EngineLog::Warning("演示：网络较慢，下载可能需要更长时间");
  EngineLog::Error(
      "演示：读取本地配置失败，已使用默认设置\n  文件：Config/local.json\n  原因：文件不存在");
}

// The centre of the last traced control of `kind` whose text starts with `prefix`.
bool TracedCentre(gui::TraceItem::Kind kind, std::string_view prefix, glm::vec2& centre) {
  const auto& items = gui::Trace::items();
  // Searched from the end, so of several matches the one traced last wins. rfind with position 0
  // looks at the start of the text alone, which makes it a prefix test.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->kind == kind && it->text.rfind(prefix, 0) == 0) {
      centre = {it->rect.x + it->rect.width / 2, it->rect.y + it->rect.height / 2};
      return true;
    }
  return false;
}
// The centre of the toolbar entry captioned `caption` (the first toolbar that has one).
bool TracedTab(std::string_view caption, glm::vec2& centre) {
  const std::string wanted = "<b>" + std::string(caption) + "</b>";
  for (const gui::TraceItem& it : gui::Trace::items()) {
    if (it.kind != gui::TraceItem::Kind::Toolbar) continue;
    std::vector<std::string_view> entries;
    std::string_view rest = it.text;
    // The loop takes the text before each bar and the rest is added after it, so "A|B|C" gives
    // three entries and "A" gives one.
    for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos;
         rest.remove_prefix(bar + 1))
      entries.push_back(rest.substr(0, bar));
    entries.push_back(rest);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == wanted) {
        // The entries are taken to share the width equally: in a toolbar 300 wide with three
        // entries, entry 1 has its centre 150 from the left edge.
        const float w = it.rect.width / static_cast<float>(entries.size());
        centre = {it.rect.x + w * (static_cast<float>(i) + 0.5f), it.rect.y + it.rect.height / 2};
        return true;
      }
  }
  return false;
}

// Something for the second snapshot to differ by: a few meshes the game might have loaded.
void MakeDemoMeshes() {
  for (int i = 0; i < 3; ++i) {
    gfx::Mesh* mesh = gfx::Assets::Adopt(gfx::primitives::Sphere(0.5f));
    mesh->SetName("demo-sphere");
  }
}
}  // namespace

DemoDriver::DemoDriver(std::string screenshotDir, bool autoClick, bool debugWindow)
    : dir_(std::move(screenshotDir)), autoClick_(autoClick), debugWindow_(debugWindow) {
  // The driver finds the window's controls where the GUI drew them.
  if (debugWindow_) gui::Trace::SetEnabled(true);
}

DemoDriver::~DemoDriver() = default;

void DemoDriver::ChooseFirstEntry() {
  if (!autoClick_ || chooserSkipped_) return;
  EngineLog::Info("demo: choosing the first entry");
  // Looked up anew, because the debug window's steps may lie between the first sight of the item
  // and this click.
  widgets::kit::UICamera::ClickObject(
      Below("UIChooseVersionPanel(Clone)", "view/grid/item(Clone)"));
}

// A tap takes two calls: the first queues the press, the second queues the release and drops the
// point. Two taps thus return true for four calls, and the fifth call returns false.
bool DemoDriver::Tapping() {
  if (taps_.empty()) return false;
  glm::vec2 p = taps_.front();
  // The engine's pointer counts from the bottom left.
  engine::Input::QueuePointer({p.x, static_cast<float>(engine::Screen::height()) - 1 - p.y},
                              !tapDown_);
  if (tapDown_) taps_.erase(taps_.begin());
  tapDown_ = !tapDown_;
  return true;
}

bool DemoDriver::Settled(bool ready) {
  // One call that is not ready throws the count away, so a control that flickers is not taken for
  // settled.
  readyFrames_ = ready ? readyFrames_ + 1 : 0;
  if (readyFrames_ < kSettleFrames) return false;
  // Cleared so that the next wait has to count its own frames.
  readyFrames_ = 0;
  return true;
}

void DemoDriver::Save(const char* file) {
  // Without a screenshot folder the steps run the same but leave no pictures.
  if (dir_.empty()) return;
  std::string path = (std::filesystem::path(dir_) / file).string();
  std::string error;
  if (SaveScreenshot(path, &error))
    EngineLog::Info("demo: saved " + path);
  else
    EngineLog::Error("demo: " + error);
}

void DemoDriver::StartPageWalk() {
  using K = PageStep::Kind;
  // The order matters: the meshes must be made between the two samples, or the second would not
  // show them as new. Captions are matched as the window draws them, "Infomation" included, so a
  // caption changed there has to change here too.
  pageSteps_ = {
      {K::Tab, "MessageLog"},
      {K::Button, "<color=#00FF00>Client"},  // the newest sent message's full text
      {K::Save, "5-debug-message-log.png"},
      {K::Tab, "Profiler"},
      {K::Tab, "Object"},
      {K::Button, "Take Sample"},
      {K::Run, "", &MakeDemoMeshes},
      {K::Button, "Take Sample"},
      {K::Save, "6-debug-object-profiler.png"},
      {K::Tab, "Hierarchy"},
      {K::Save, "7-debug-hierarchy.png"},
      {K::Tab, "Infomation"},
      {K::Tab, "Graphics"},
      {K::Save, "8-debug-graphics.png"},
      {K::Tab, "Quality"},
      {K::Save, "9-debug-quality.png"},
  };
  pageStep_ = 0;
  EngineLog::Info("demo: the debug window walks through its pages");
  RJFramework::DebugTool::instance()->SetMinimize(false);
}

bool DemoDriver::WalkPages() {
  // Tapping is asked first, so settling starts to count after the last release. A step that queues
  // one tap is followed by two tap frames and three settling frames, the last of which runs the
  // next step.
  if (Tapping() || !Settled(true)) return true;
  if (pageStep_ >= pageSteps_.size()) return false;
  // The index moves on before the step runs, so a control that is not found costs a warning and
  // does not stall the walk.
  const PageStep& step = pageSteps_[pageStep_++];
  glm::vec2 at;
  switch (step.kind) {
    case PageStep::Kind::Tab:
      if (TracedTab(step.text, at))
        taps_.push_back(at);
      else
        EngineLog::Warning("demo: no debug page tab " + step.text);
      break;
    case PageStep::Kind::Button:
      if (TracedCentre(gui::TraceItem::Kind::Button, step.text, at))
        taps_.push_back(at);
      else
        EngineLog::Warning("demo: no debug button " + step.text);
      break;
    case PageStep::Kind::Run:
      step.run();
      break;
    case PageStep::Kind::Save:
      Save(step.text.c_str());
      break;
  }
  return true;
}

void DemoDriver::AfterFrame() {
  using Startup = host::StartupStep;
  // Read once, so that the checks below all judge the same step.
  const Startup::Value startup = Startup::Current();
  if (startup == Startup::Value::Failed) {
    // Keeps the failure from being logged, and the quit from being requested, again in later
    // frames.
    if (step_ == Step::Done) return;
    EngineLog::Error("demo: the start-up failed: " + Startup::FailureText());
    handedOver_ = false;
    startupFailed_ = true;
    step_ = Step::Done;
    engine::Application::Quit();
    return;
  }
  if (startup == Startup::Value::HandedOver && !handedOver_) {
    handedOver_ = true;
    // The launch benchmark reads it.
    EngineLog::Info("demo: the start-up handed over in frame " +
                    std::to_string(engine::Time::frameCount()));
  }
  // A start-up without the dialog skips its step; the hand-over ends every earlier step.
  if (handedOver_ && step_ < Step::Game) {
    EngineLog::Info("demo: the game module has taken over");
    step_ = Step::Game;
    // Drops a half-finished settle count. The switch below runs in this same call, so the
    // hand-over frame is the first of the kGameFrames.
    readyFrames_ = 0;
  }
  switch (step_) {
    case Step::Chooser: {
      // An entry list that asks for no choice, or cannot be had, leads past the chooser.
      const bool past = startup != Startup::Value::Booting && startup != Startup::Value::Chooser;
      SceneObject* item = startup == Startup::Value::Chooser
                              ? Below("UIChooseVersionPanel(Clone)", "view/grid/item(Clone)")
                              : nullptr;
      // The item must be there for three frames in a row with the clock past 0.3 seconds; a
      // skipped chooser waits for the three frames alone.
      if (!Settled(past || (item && engine::Time::time() > 0.3f))) break;
      // Remembered for ChooseFirstEntry, which may run some steps later.
      chooserSkipped_ = past;
      if (past) {
        EngineLog::Info("demo: the start-up went on without the chooser");
      } else {
        EngineLog::Info("demo: the server-entry chooser is shown");
        Save("1-chooser.png");
      }
      // The entry is chosen after the console and icon pictures in this case, so that a chooser on
      // screen stays there while they are taken.
      if (debugWindow_ && RJFramework::DebugTool::hasInstance()) {
        LogConsoleSamples();
        RJFramework::DebugTool::instance()->SetMinimize(false);
        step_ = Step::DebugConsole;
        break;
      }
      ChooseFirstEntry();
      step_ = Step::SizeDialog;
      break;
    }
    case Step::DebugConsole: {
      if (Tapping() || !Settled(true)) break;
      // Settled lets this step through twice. The first pass queues the taps; the second, after
      // four tap frames for two toggles and three settling frames, takes the picture.
      if (!filtersTapped_) {
        // Log lines and warnings are hidden until their filters are on.
        filtersTapped_ = true;
        glm::vec2 info, warning;
        if (TracedCentre(gui::TraceItem::Kind::Toggle, "Info Filter", info)) taps_.push_back(info);
        if (TracedCentre(gui::TraceItem::Kind::Toggle, "Warning Filter", warning))
          taps_.push_back(warning);
        break;
      }
      EngineLog::Info("demo: the debug window shows its console");
      Save("1-debug-console.png");
      RJFramework::DebugTool::instance()->SetMinimize(true);
      step_ = Step::DebugIcon;
      break;
    }
    case Step::DebugIcon: {
      if (!Settled(true)) break;
      EngineLog::Info("demo: the debug window is back to its icon");
      Save("1-debug-icon.png");
      ChooseFirstEntry();
      step_ = Step::SizeDialog;
      break;
    }
    case Step::SizeDialog: {
      // No dialog when the configuration does not ask: the download comes first.
      if (startup == Startup::Value::Download) {
        step_ = Step::Progress;
        break;
      }
      SceneObject* ok = startup == Startup::Value::SizeDialog
                            ? Below("UIUpdateTips(Clone)", "events/btn_right")
                            : nullptr;
      // A missing button restarts the count, so ok is not null once this line is passed.
      if (!Settled(ok != nullptr)) break;
      EngineLog::Info("demo: the update-size dialog is shown");
      Save("2-size-dialog.png");
      if (autoClick_) {
        EngineLog::Info("demo: confirming the update");
        widgets::kit::UICamera::ClickObject(ok);
      }
      step_ = Step::Progress;
      break;
    }
    case Step::Progress: {
      // Frames before the download do not count. If the hand-over comes before the fifteenth
      // download frame, the jump to Game above ends this step without a picture.
      if (startup != Startup::Value::Download) break;
      if (++readyFrames_ == 1) EngineLog::Info("demo: downloading with progress");
      if (readyFrames_ < kProgressFrames && !handedOver_) break;
      readyFrames_ = 0;
      Save("3-progress.png");
      step_ = Step::Game;
      break;
    }
    case Step::Game:
      // Progress can lead here before the hand-over, and the count must not start until the game
      // module runs.
      if (!handedOver_) break;
      if (++readyFrames_ < kGameFrames) break;
      Save("4-game.png");
      if (debugWindow_ && RJFramework::DebugTool::hasInstance()) {
        StartPageWalk();
        step_ = Step::DebugPages;
        break;
      }
      EngineLog::Info("demo: done");
      step_ = Step::Done;
      // This is a request: main finishes the current frame and tests it before the next one.
      engine::Application::Quit();
      break;
    case Step::DebugPages:
      // False comes after the last page step and one more settling wait.
      if (WalkPages()) break;
      RJFramework::DebugTool::instance()->SetMinimize(true);
      EngineLog::Info("demo: done");
      step_ = Step::Done;
      engine::Application::Quit();
      break;
    case Step::Done:
      break;
  }
}

}  // namespace player
