/*
 * Fetches the entry list and either shows one button per entry or goes straight on. A click, a
 * list that asks for no choice and a second failed request all meet in the request for the
 * progress panel, whose callback starts the configuration check and destroys the chooser. Reading
 * and showing the list run inside the guard of the request routine, so code below it may throw;
 * two counters tell that guard which cells are finished and whether one can be clicked. The panel
 * must be owned by a shared pointer before Create is called.
 */
#include "startup/UIChooseVersionPanel.h"

#include <any>
#include <stdexcept>
#include <string_view>

#include "host/CSConstantPlatformID.h"
#include "host/CoroutineManager.h"
#include "host/StartupStep.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Camera.h"
#include "platform/http/WebRequest.h"
#include "startup/CSStringTip.h"
#include "startup/CheckVersionLogic.h"
#include "startup/HotStartAppUrl.h"
#include "startup/ServerAnswers.h"
#include "startup/StartupHelpers.h"
#include "startup/UIFirstDownloadPanel.h"
#include "startup/UIManagerHot.h"
#include "startup/UpdateLogic.h"
#include "ui/UIGridContainer.h"
#include "ui/UITips.h"
#include "widgets/UIEventListener.h"
#include "widgets/UILabel.h"
#include "widgets/UITexture.h"

namespace startup {

using engine::EngineLog;

std::shared_ptr<UIChooseVersionPanel> UIChooseVersionPanel::instance;

namespace {
// What an error of the list is logged after.
constexpr std::string_view kListErrorPrefix = "HotStart Version Error code 3: ";
}  // namespace

void UIChooseVersionPanel::Create(engine::SceneObject* go) {
  host::StartupStep::Set(host::StartupStep::Value::Chooser);
  // This reference keeps the chooser alive after its creator's pointer is gone, and it still holds
  // the chooser once the scene object is destroyed.
  instance = shared_from_this();
  panelObject_ = go;
  Init();
  StartRequest();
}

void UIChooseVersionPanel::Init() {
  engine::SceneObject* uiRoot = engine::SceneObject::Find("UI Root");
  auto* cameraObject = engine::SceneObject::Create(kCameraName, uiRoot);
  cameraObject->transform().SetLocalPosition(glm::vec3(0.0f));
  auto* camera = cameraObject->AddComponent<gfx::Camera>();
  camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(gfx::Color(0.0f, 0.0f, 0.0f, 1.0f));
  camera->SetDepth(-1.0f);

  engine::SceneObject* go = panelObject();
  auto* bg = core::UtilityObj::GetObject<widgets::UITexture>(go ? &go->transform() : nullptr,
                                                             kBackgroundPath);
  // The camera is already in place here, so a template without a background loses only the
  // fitting.
  if (!bg) return;
  FitBackground(bg);
}

void UIChooseVersionPanel::StartRequest() {
  host::CoroutineManager::StartRoutine(RequestVersions());
}

engine::Routine UIChooseVersionPanel::RequestVersions() {
  // Held in the routine's frame, so the panel outlives the wait for the server.
  auto self = shared_from_this();
  auto request = http::WebRequest::Get(HotStartAppUrl::GetVersionResInfo(m_IsStandByDomain));
  request->Send();
  co_await engine::WaitDone(request);
  try {
    if (!request->HasError()) {
      if (request->text().empty()) {
        EngineLog::Error("RequestVersions text data is null");
        Fail("RequestVersions text data is null");
      } else {
        ParseResInfoJsonData(std::string(request->text()));
      }
    } else if (m_IsStandByDomain) {
      EngineLog::Error("UIChooseVersionPanel.RequestVersions   " + request->error());
      UIFirstDownloadPanel();
    } else {
      // Set before the new routine starts, because the flag decides what an error means: the first
      // one retries, the second goes on to the progress panel without a choice.
      m_IsStandByDomain = true;
      StartRequest();
    }
  } catch (const std::exception& e) {
    LogCaught(kListErrorPrefix, e);
    // Entries set up before the error still lead on; with none the chooser would wait forever.
    HideUnusableCells(setUpCells_);
    if (usableEntries_ == 0) Fail(e.what());
  }
}

void UIChooseVersionPanel::Fail(const std::string& reason) {
  ui::UITips::ShowRedTips(CSStringTip::CHECK_UPDATE_ERROR + "   " + reason,
                          UpdateLogic::kCheckErrorFontSize);
  host::StartupStep::Fail("entry list: " + reason);
}

ui::UIGridContainer* UIChooseVersionPanel::grid() {
  return PanelWidget(_grid, panelObject_, kGridPath);
}

void UIChooseVersionPanel::ParseResInfoJsonData(const std::string& text) {
  // Both counts are reset before anything can throw, since the guard in RequestVersions reads them
  // after an error and must not see those of an earlier list.
  usableEntries_ = 0;
  setUpCells_ = 0;
  const EntryList list = ReadEntryList(text);
  switch (list.outcome) {
    case EntryList::Outcome::GoOn:
      UIFirstDownloadPanel();
      return;
    case EntryList::Outcome::NotAnObject:
      EngineLog::Error(list.error);
      Fail(list.error);
      return;
    case EntryList::Outcome::Refused:
      if (list.badValue) {
        LogCaught(kListErrorPrefix, std::invalid_argument(list.error));
        // No cell has been set up for this list, so hiding starts at the first one.
        HideUnusableCells(0);
      }
      Fail(list.error);
      return;
    case EntryList::Outcome::Choose:
      ShowEntries(list, text);
      return;
  }
}

void UIChooseVersionPanel::ShowEntries(const EntryList& list, const std::string& text) {
  ui::UIGridContainer* entryGrid = grid();
  // The throw lands in the guard of RequestVersions, which finds no usable entry and stops the
  // start-up with this text.
  if (!entryGrid) throw std::runtime_error(std::string("no entry grid at ") + kGridPath);
  entryGrid->SetMaxCount(static_cast<int>(list.entries.size()));
  auto& items = entryGrid->controlList;
  const ServerEntry* stop = nullptr;
  // The count moves on only after a pass ends, so a break or throw at cell 2 leaves it at 2 and
  // hiding starts with that cell. For "1#A,2#B,x#C,4#D" cells 0 and 1 stay, while 2 and 3 go,
  // although "4#D" could be read. The loop is bound by both sizes, as the grid may hold fewer
  // cells than the list has pieces.
  for (std::size_t i = 0; i < items.size() && i < list.entries.size(); ++i, setUpCells_ = i) {
    engine::SceneObject* item = items[i].get();
    if (!item) continue;
    const ServerEntry& entry = list.entries[i];
    if (!entry.error.empty()) {
      stop = &entry;
      break;
    }
    if (!entry.usable) {
      item->SetActive(false);
      continue;
    }
    auto* label = core::TransformEx::Find<widgets::UILabel>(&item->transform(), kItemLabelPath);
    // Checked before the handler is added and the entry counted, so a cell without a label never
    // counts as a way on.
    if (!label) throw std::runtime_error("entry item " + item->name() + " has no label");
    auto self = shared_from_this();
    // The id travels as the listener's parameter and must stay a 32-bit integer, the type
    // OnBtnClick asks for.
    widgets::UIEventListener::Get(item, entry.id)->onClick +=
        [self](engine::SceneObject* btn) { self->OnBtnClick(btn); };
    ++usableEntries_;
    label->SetText(entry.name);
  }
  // A piece that could not be read ends the list; the entries before it still lead on.
  if (stop) LogCaught(kListErrorPrefix, std::invalid_argument(stop->error));
  // Needed even when all cells were looked at: it then hides nothing more, but closes the gaps
  // left by pieces skipped in the loop.
  HideUnusableCells(setUpCells_);
  if (usableEntries_ == 0)
    Fail(stop ? stop->error : "no entry of the list has an id and a name: " + text);
}

void UIChooseVersionPanel::HideUnusableCells(std::size_t first) {
  ui::UIGridContainer* entryGrid = grid();
  if (!entryGrid) return;
  auto& items = entryGrid->controlList;
  for (std::size_t i = first; i < items.size(); ++i)
    if (engine::SceneObject* item = items[i].get()) item->SetActive(false);
  // The cells left close up.
  entryGrid->Reposition();
}

void UIChooseVersionPanel::OnBtnClick(engine::SceneObject* btn) {
  const std::any& parameter = widgets::UIEventListener::Get(btn)->parameter;
  // The pointer form gives null for an empty or differently typed parameter instead of throwing,
  // so such a click does nothing.
  const std::int32_t* id = std::any_cast<std::int32_t>(&parameter);
  if (!id) return;
  EngineLog::Info("UIChooseVersionPanel.OnBtnClick " + std::to_string(*id));
  // Stored before the panel is requested, so the choice is in place when the panel's callback
  // starts the configuration check.
  host::CSConstantPlatformID::platformID = *id;
  UIFirstDownloadPanel();
}

void UIChooseVersionPanel::UIFirstDownloadPanel() {
  auto self = shared_from_this();
  UIManagerHot::CreatePanel("UIFirstDownloadPanel", ui::UILayerType::Window,
                            [self](engine::SceneObject* go) { self->OnLoadedCompelte(go); });
}

void UIChooseVersionPanel::OnLoadedCompelte(engine::SceneObject* go) {
  // The namespace is needed because inside this class the bare name means the member function.
  auto panel = std::make_shared<startup::UIFirstDownloadPanel>();
  panel->Create(go);
  // Runs after the panel's Create, which sets the instance that a failure of the check is shown
  // on.
  CheckVersionLogic::Instance().Check();
  engine::Object::Destroy(panelObject());
}

}  // namespace startup
