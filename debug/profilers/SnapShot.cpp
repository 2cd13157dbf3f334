/*
 * Draws a button that renders the assigned camera off screen and saves the result as a PNG. OnGui
 * handles the click and hands over to ScreenSnap, which checks its inputs, renders, reads the
 * pixels back and writes the file. The file name is built from the active template instances in
 * the scene, or from size and time when there are none. Failures are thrown as runtime errors.
 */
#include "debug/profilers/SnapShot.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"

WRENHOLD_COMPONENT(SnapShot);

namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

void CollectClones(const engine::SceneObject* o, std::vector<std::string>& names) {
  // An inactive or dying object ends the walk here, so its whole subtree is left out too.
  if (!o->activeInHierarchy() || o->IsDestroying()) return;
  if (o->name().ends_with(kCloneSuffix)) names.push_back(o->name());
  for (const engine::Transform* child : o->transform().children())
    CollectClones(child->sceneObject(), names);
}

// One file name out of object names: no separators, control characters or "..", and no
// longer than `maxBytes` with `suffix`, cut on a UTF-8 character boundary.
std::string SafeFileName(const std::string& stem, std::string_view suffix, std::size_t maxBytes) {
  std::string out;
  for (unsigned char c : stem) {
    bool bad = c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
    // The second dot of a pair is replaced: "a..b" becomes "a._b".
    if (!bad && c == '.' && !out.empty() && out.back() == '.') bad = true;
    out += bad ? '_' : static_cast<char>(c);
  }
  // The subtraction is unsigned, so maxBytes must be at least the suffix length. With 120 bytes
  // and ".png", 116 remain.
  std::size_t room = maxBytes - suffix.size();
  if (out.size() > room) {
    // out[cut] is the first byte dropped. If a three-byte character fills bytes 114 to 116, the
    // cut moves back from 116 to 114 and drops it whole.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  if (!out.empty() && out.back() == '.') out.back() = '_';  // no ".." with the suffix
  return out.append(suffix);
}

}  // namespace

SnapShot::SnapShot() {
  const std::string& data = engine::Application::persistentDataPath();
  // No data folder set: below the working folder rather than at the file system's root.
  folder = data.empty() ? "screenshot" : data + "/screenshot";
}

void SnapShot::OnGui() {
  const float scale = gui::Gui::scale();
  gui::Gui::SetScale(1);  // screen pixels
  gui::Gui::BeginRegion({kAreaX, kAreaY, kAreaSize, kAreaSize});
  bool snap = gui::Layout::Button("Snap");
  gui::Gui::EndRegion();
  gui::Gui::SetScale(scale);
  // Runs after the GUI scale is restored, because ScreenSnap may throw.
  if (snap) ScreenSnap();
}

void SnapShot::ScreenSnap() {
  gfx::Camera* cam = camera.get();
  if (!cam) throw std::runtime_error("SnapShot: no camera to take a picture with");
  const std::string size = std::to_string(resWidth) + "x" + std::to_string(resHeight);
  // Both sizes start at 0 and must be set before a picture can be taken.
  if (resWidth <= 0 || resHeight <= 0)
    throw std::runtime_error("SnapShot: no picture of " + size + " pixels");
  // Declared before the Restore guard and so destroyed after it: the camera lets go of the target
  // before it is freed.
  auto target = std::make_unique<gfx::RenderTexture>(resWidth, resHeight, kDepthBits);
  cam->SetTargetTexture(target.get());
  // Camera and active target go back, and the target goes, whether or not the write works.
  struct Restore {
    gfx::Camera* cam;
    ~Restore() {
      if (cam) cam->SetTargetTexture(nullptr);
      gfx::RenderTexture::SetActive(nullptr);
    }
  } restore{cam};
  if (!target->Create()) throw std::runtime_error("SnapShot: cannot make a " + size + " target");
  gfx::RenderCameras({&cam, 1});
  gfx::RenderTexture::SetActive(target.get());
  gfx::Image image = gfx::Device::ReadPixels(gfx::RenderTexture::active());
  const std::string file = GetScreenShotName(resWidth, resHeight);
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    throw std::runtime_error("SnapShot: cannot make the folder " + dir.string() + ": " +
                             ec.message());
  std::string error;
  if (!gfx::SavePng(image, file, &error)) throw std::runtime_error("SnapShot: " + error);
}

std::string SnapShot::GetScreenShotName(int width, int height) {
  std::vector<std::string> names;
  for (const auto& roots : {engine::SceneManager::Roots(), engine::SceneManager::KeptRoots()})
    for (const engine::SceneObject* root : roots) CollectClones(root, names);
  if (!names.empty()) {
    // The joined name holds neither size nor time, so the same clones in the same order give the
    // same path again.
    std::string joined;
    for (const std::string& name : names) joined.append(joined.empty() ? "" : "_").append(name);
    return folder + "/" + SafeFileName(joined, ".png", kMaxFileNameBytes);
  }
  // This is the replaceable member, not the C library function of that name.
  std::time_t now = clock();
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return folder + "/default_" + std::to_string(width) + "x" + std::to_string(height) + "_" + stamp +
         ".png";
}
