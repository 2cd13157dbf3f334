#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/modules/ModuleAbi.h"

namespace modules {

// A static function of a loaded type.
class Method {
 public:
  Method(std::string name, std::string signature, WrenholdFunction function)
      : name_(std::move(name)), signature_(std::move(signature)), function_(function) {}
  const std::string& name() const { return name_; }
  // The function as F (e.g. `void()`); nullptr when it was exported with another type.
  template <class F>
  F* As() const {
    if (signature_ != SignatureOf<F>()) return nullptr;
    return reinterpret_cast<F*>(function_);
  }

 private:
  std::string name_;
  std::string signature_;
  WrenholdFunction function_;
};

// A type of a loaded module: a name and its static functions.
class Type {
 public:
  Type(std::string name, std::vector<Method> methods)
      : name_(std::move(name)), methods_(std::move(methods)) {}
  const std::string& name() const { return name_; }
  // nullptr when the type has no static function of that name.
  const Method* GetMethod(std::string_view name) const;
  const std::vector<Method>& methods() const { return methods_; }

 private:
  std::string name_;
  std::vector<Method> methods_;
};

// A loaded code module. Its code stays mapped while this object lives; functions taken from it
// must not be called after that.
class Module {
 public:
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& name() const { return name_; }
  // nullptr when the module has no type of that name.
  const Type* GetType(std::string_view name) const;
  const std::vector<Type>& types() const { return types_; }

 private:
  friend class ModuleLoader;
  Module(std::string name, void* handle, int fd)
      : name_(std::move(name)), handle_(handle), fd_(fd) {}
  std::string name_;
  void* handle_;
  int fd_;
  std::vector<Type> types_;
};

// Loads code modules from bytes. A module's bytes are a shared object as the packer wrote it;
// its Ed25519 signature comes beside them (the package manifest's `signature` of the asset, see
// README.md). Only a module whose signature verifies against the player's public key is loaded.
// Main thread only.
class ModuleLoader {
 public:
  // The key from the player's settings: the base64 of a raw 32-byte Ed25519 public key. False
  // (with `error`) for anything else; the previous key is then forgotten, so nothing loads.
  static bool SetPublicKey(std::string_view base64, std::string* error = nullptr);
  static void ClearPublicKey();
  static bool hasPublicKey();

  // Checks `signature` (base64 of the Ed25519 signature of exactly `bytes`) against the key,
  // without loading anything: an update checks its modules before it is made local. False with
  // the reason in `error` and in the log.
  static bool CheckSignature(const std::string& name, std::span<const std::uint8_t> bytes,
                             std::string_view signature, std::string* error = nullptr);
  // Checks `signature` (base64 of the Ed25519 signature of exactly `bytes`), loads the module
  // from a sealed in-memory file and reads its type table. nullptr on any failure, with the
  // reason in `error` and in the log.
  static std::shared_ptr<Module> LoadModule(const std::string& name,
                                            std::span<const std::uint8_t> bytes,
                                            std::string_view signature,
                                            std::string* error = nullptr);
  // The live module loaded under that name most recently, or nullptr.
  static std::shared_ptr<Module> Find(std::string_view name);

  // The supplementary metadata images, kept by name (a later image replaces an earlier one).
  static void LoadMetadataImage(const std::string& name, std::vector<std::uint8_t> bytes);
  static const std::vector<std::uint8_t>* GetMetadataImage(std::string_view name);
  static std::vector<std::string> MetadataImageNames();

  // Forgets the key, the images and the module list (tests).
  static void Reset();
};

}  // namespace modules
