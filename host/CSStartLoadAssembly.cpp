/*
 * Picks the main component for the object it sits on. OnCreate asks ModuleMainComponent for one
 * made by the loaded code module and adds the shell's CSGame when that returns null. Ordinary
 * failures on the module's side, exceptions derived from std::exception included, come back as
 * null.
 */
#include "host/CSStartLoadAssembly.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Debug.h"
#include "host/CSGame.h"
#include "host/HotEntryPoints.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/modules/ModuleLoader.h"

namespace host {

WRENHOLD_COMPONENT(CSStartLoadAssembly);

void CSStartLoadAssembly::OnCreate() {
  // Comes first so that the gate is already set when the module's code or CSGame starts to run.
  core::Debug::SetEnabled(isDebugLog);
  if (auto component = ModuleMainComponent())
    sceneObject()->AddComponentInstance(std::move(component));
  else
    sceneObject()->AddComponent<CSGame>();
}

void CSStartLoadAssembly::ReadFields(const nlohmann::json& fields) {
  // A missing or non-boolean field keeps the current value, and the type test keeps get<bool> from
  // throwing.
  if (auto it = fields.find("isDebugLog"); it != fields.end() && it->is_boolean())
    isDebugLog = it->get<bool>();
}

std::unique_ptr<engine::Component> CSStartLoadAssembly::ModuleMainComponent() const {
  std::shared_ptr<modules::Module> module = modules::ModuleLoader::Find(kPanelModule);
  if (!module) return nullptr;
  const std::string where = "code module '" + module->name() + "': ";
  const modules::Type* type = module->GetType(kMainType);
  // Null is passed down the chain, so a missing type, a missing function and one of another
  // signature all end in the single check on `create`.
  const modules::Method* method = type ? type->GetMethod(kCreateComponent) : nullptr;
  auto* create = method ? method->As<CreateComponentFunction>() : nullptr;
  if (!create) {
    engine::EngineLog::Error(where + "no " + std::string(kMainType) + "." +
                             std::string(kCreateComponent) + "; the shell's CSGame is used");
    return nullptr;
  }
  // Must come before create(): the local pointer ends with this call, while the component made
  // here lives on.
  HotEntryPoints::KeepLoaded(module);  // the component's code lives in the module
  try {
    if (auto component = create()) return component;
    engine::EngineLog::Error(where + "made no component; the shell's CSGame is used");
  } catch (const std::exception& e) {
    engine::EngineLog::Exception(where + std::string(kCreateComponent) + ": " + e.what());
  }
  return nullptr;
}

}  // namespace host
