// A template ("Prefabs/..." and every other template asset) from a downloaded package: read,
// then built with every component's serialized fields. The tree stays inactive, so no
// component starts: only the reading runs.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "resources/AssetObjects.h"

namespace {

// The built tree has the template's objects, names and order.
void RequireSameTree(const nlohmann::json& node, engine::SceneObject* object) {
  fuzz::Require(object != nullptr, "every object of the template is built");
  const auto* children = node.contains("children") ? &node["children"] : nullptr;
  const std::size_t count = children ? children->size() : 0;
  fuzz::Require(object->transform().childCount() == static_cast<int>(count),
                "an object has the template's children");
  for (std::size_t i = 0; i < count; ++i) {
    engine::SceneObject* child = object->transform().GetChild(static_cast<int>(i))->sceneObject();
    fuzz::Require(child->name() == (*children)[i]["name"].get<std::string>(),
                  "children keep their names and order");
    RequireSameTree((*children)[i], child);
  }
}

std::vector<std::string>& Errors() {
  static auto* errors = [] {
    auto* list = new std::vector<std::string>();
    engine::EngineLog::SetConsole(false);
    engine::EngineLog::AddHandler(
        [list](const std::string& text, const std::string&, engine::LogType type) {
          if (type == engine::LogType::Error) list->push_back(text);
        });
    return list;
  }();
  return *errors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string>& errors = Errors();
  errors.clear();
  std::string error;
  auto asset =
      resources::TemplateAsset::Parse("Prefabs/t", fuzz::Text(data, size), "Prefabs/t", &error);
  fuzz::Require(asset || !error.empty(), "a template or a reason");
  if (!asset) return 0;
  engine::SceneObject* root = asset->Instantiate(nullptr, false);
  fuzz::Require(root && !root->activeInHierarchy(), "the tree is built inactive");
  fuzz::Require(root->name() == asset->root()["name"].get<std::string>() + "(Clone)",
                "the root is the template's clone");
  RequireSameTree(asset->root(), root);
  // What was refused is said, with the template's name (the engine may add lines of its own).
  if (!errors.empty())
    fuzz::Require(
        std::any_of(errors.begin(), errors.end(),
                    [](const std::string& e) { return e.find("Prefabs/t") != std::string::npos; }),
        "what is refused names the template");
  engine::Object::Destroy(root);
  engine::World::Get().ProcessDestroys();
  return 0;
}
