#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/NetInfo.h"
#include "platform/modules/ModuleLoader.h"

namespace host {

// Calls into loaded code (an entry point, a hook it set): an exception becomes a log line that
// begins with `what`.
void CallLoadedCode(std::string_view what, const std::function<void()>& call);

// The five static functions of a loaded module's entry type, bound by name. Calls into the
// module are guarded: an exception becomes a log line.
class HotEntryPoints {
 public:
  using Function = void();
  using MonitorFunction = void(const net::NetInfo&);
  static constexpr std::array<std::string_view, 5> kFunctionNames = {
      "InIt", "MonitorEvent", "Update", "Reset", "OnDestroy"};

  // Binds `typeName` of `module`. False, with a log line naming what is missing, when the module
  // is absent or the type or one of the five functions is missing or of another type; the
  // previous binding is then dropped.
  bool Bind(std::shared_ptr<modules::Module> module, std::string_view typeName);
  // Bind, then "InIt" once when that succeeded.
  bool BindAndInIt(std::shared_ptr<modules::Module> module, std::string_view typeName) {
    if (!Bind(std::move(module), typeName)) return false;
    InIt();
    return true;
  }
  bool bound() const { return module_ != nullptr; }
  // Keeps a module mapped for the life of the process: its code may stay reachable through
  // callbacks, hooks and components it left in the shell.
  static void KeepLoaded(std::shared_ptr<modules::Module> module);
  const std::string& typeName() const { return typeName_; }

  void InIt() const { Call("InIt", init_); }
  void Update() const { Call("Update", update_); }
  void Reset() const { Call("Reset", reset_); }
  void OnDestroy() const { Call("OnDestroy", onDestroy_); }
  void MonitorEvent(const net::NetInfo& info) const;
  // Drops the binding; the module stays mapped.
  void Unbind();

 private:
  void Call(const char* what, Function* fn) const;

  std::shared_ptr<modules::Module> module_;
  std::string typeName_;
  Function* init_ = nullptr;
  Function* update_ = nullptr;
  Function* reset_ = nullptr;
  Function* onDestroy_ = nullptr;
  MonitorFunction* monitorEvent_ = nullptr;
};

}  // namespace host
