/*
 * Finds a loaded module's entry functions by name, stores them as plain pointers and calls them
 * behind a guard that logs exceptions. Bind drops the old binding first, fills a separate object
 * and moves it over this one only when all five functions were found, so a binding is either
 * complete or empty. Modules let go by Unbind or refused by Bind go into a process-wide list,
 * which keeps their code mapped.
 */
#include "host/HotEntryPoints.h"

#include <vector>

#include "platform/engine/EngineLog.h"

namespace host {
namespace {
// The list only grows; a module kept twice simply has two entries.
std::vector<std::shared_ptr<modules::Module>>& KeptModules() {
  static std::vector<std::shared_ptr<modules::Module>> kept;
  return kept;
}

template <class F>
F* Resolve(const modules::Type& type, std::string_view name, std::string& why) {
  // `why` is written only on failure, and its text tells a missing name from a function with the
  // wrong signature.
  const modules::Method* method = type.GetMethod(name);
  if (!method) {
    why = "has no function " + std::string(name);
    return nullptr;
  }
  F* fn = method->As<F>();
  if (!fn) why = "has a function " + std::string(name) + " of another type";
  return fn;
}
}  // namespace

void CallLoadedCode(std::string_view what, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::EngineLog::Exception(std::string(what) + ": " + e.what());
  } catch (...) {
    engine::EngineLog::Exception(std::string(what) + ": unknown exception");
  }
}

void HotEntryPoints::KeepLoaded(std::shared_ptr<modules::Module> module) {
  // The null test lets Unbind run on an object that was never bound.
  if (module) KeptModules().push_back(std::move(module));
}

void HotEntryPoints::Unbind() {
  KeepLoaded(std::move(module_));
  module_.reset();
  typeName_.clear();
  init_ = update_ = reset_ = onDestroy_ = nullptr;
  monitorEvent_ = nullptr;
}

bool HotEntryPoints::Bind(std::shared_ptr<modules::Module> module, std::string_view typeName) {
  Unbind();
  const std::string name(typeName);
  if (!module) {
    engine::EngineLog::Error("cannot bind " + name + ": no code module");
    return false;
  }
  const modules::Type* type = module->GetType(typeName);
  std::string why;
  if (!type) why = "has no type";
  HotEntryPoints b;
  // The chain stops at the first function that fails, so `why` names that one alone.
  if (type && (b.init_ = Resolve<Function>(*type, "InIt", why)) &&
      (b.monitorEvent_ = Resolve<MonitorFunction>(*type, "MonitorEvent", why)) &&
      (b.update_ = Resolve<Function>(*type, "Update", why)) &&
      (b.reset_ = Resolve<Function>(*type, "Reset", why)) &&
      (b.onDestroy_ = Resolve<Function>(*type, "OnDestroy", why))) {
    // Moved only after full success, because the error path below still needs module->name().
    b.module_ = std::move(module);
    b.typeName_ = name;
    *this = std::move(b);
    return true;
  }
  // For type "HotMain" the text ends in "has no function Update" when that function is missing,
  // and in "has no type HotMain" when the type itself is.
  engine::EngineLog::Error("cannot bind " + name + ": code module '" + module->name() + "' " + why +
                           (type ? "" : " " + name));
  KeepLoaded(std::move(module));
  return false;
}

void HotEntryPoints::Call(const char* what, Function* fn) const {
  // A failing Update of "HotMain" is logged as "HotMain.Update: " and the exception's text; an
  // unbound function is skipped silently.
  if (fn) CallLoadedCode(typeName_ + "." + what, fn);
}

void HotEntryPoints::MonitorEvent(const net::NetInfo& info) const {
  if (monitorEvent_) CallLoadedCode(typeName_ + ".MonitorEvent", [&] { monitorEvent_(info); });
}

}  // namespace host
