/*
 * Turns the signed bytes of a shared library into a loaded module whose functions can be looked up
 * by type and name. LoadModule checks the signature, copies the bytes to a sealed in-memory file,
 * opens that with dlopen and copies the exported table into Type and Method objects; a failure at
 * any step ends in Refuse. One process-wide state holds the key, the metadata images and weak
 * references to the modules, so the callers' shared pointers decide how long a library stays
 * loaded. A key must be set before the first load.
 */
#include "platform/modules/ModuleLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/engine/EngineLog.h"
#include "platform/packages/Crypto.h"

namespace modules {
namespace {

struct LoaderState {
  std::optional<std::string> publicKey;  // base64, checked to hold 32 bytes
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> images;
  // Weak, so that this list never keeps a library mapped; expired entries stay until the next
  // successful load sweeps them out.
  std::vector<std::pair<std::string, std::weak_ptr<Module>>> modules;
};

// Built on first use, so it also works when called from another file's static initialiser.
LoaderState& State() {
  static LoaderState state;
  return state;
}

std::string FdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Always returns null, so a loading step can log, fill `error` (which may be null) and return in
// one statement.
std::shared_ptr<Module> Refuse(std::string* error, const std::string& name,
                               const std::string& why) {
  std::string text = "code module '" + name + "': " + why;
  engine::EngineLog::Error(text);
  if (error) *error = std::move(text);
  return nullptr;
}

// Writes the bytes to an in-memory file and seals it against any change; -1 on failure.
int SealedMemoryFile(const std::string& name, std::span<const std::uint8_t> bytes,
                     std::string& why) {
  // Linux limits a memfd name to 249 bytes; the 16-byte prefix plus at most 200 bytes of name
  // gives 216.
  std::string label = "wrenhold-module:" + name.substr(0, 200);
  // Without MFD_ALLOW_SEALING the later F_ADD_SEALS would fail.
  int fd = memfd_create(label.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    why = "memfd_create failed: " + std::string(std::strerror(errno));
    return -1;
  }
  std::size_t written = 0;
  // write may take only part of the data, so the loop goes on from `written`; a result of 0 counts
  // as failure, since retrying it could loop forever.
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = "writing the in-memory file failed: " + std::string(std::strerror(errno));
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  // Done before dlopen, so the file behind the mapped code keeps the content just written;
  // F_SEAL_SEAL also fixes the set of seals.
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    why = "sealing the in-memory file failed: " + std::string(std::strerror(errno));
    close(fd);
    return -1;
  }
  return fd;
}

// Appends to `out` as it goes, so a failure can leave earlier types in it; LoadModule then drops
// the whole module.
bool ReadTypeTable(void* handle, std::vector<Type>& out, std::string& why) {
  using TableFn = const WrenholdModuleTypes* (*)();
  auto fn = reinterpret_cast<TableFn>(dlsym(handle, WRENHOLD_MODULE_TYPES_SYMBOL));
  if (!fn) {
    why = std::string("exports no ") + WRENHOLD_MODULE_TYPES_SYMBOL;
    return false;
  }
  const WrenholdModuleTypes* table = fn();
  // The version is tested before the other fields are read, because their layout depends on it.
  if (!table || table->abiVersion != WRENHOLD_MODULE_ABI_VERSION) {
    why = "its type table is missing or of another version";
    return false;
  }
  for (std::size_t t = 0; t < table->typeCount; ++t) {
    const WrenholdModuleType& type = table->types[t];
    // A null function list is accepted when the count is 0.
    if (!type.name || (type.functionCount && !type.functions)) {
      why = "its type table is malformed";
      return false;
    }
    std::vector<Method> methods;
    for (std::size_t f = 0; f < type.functionCount; ++f) {
      const WrenholdModuleFunction& fnEntry = type.functions[f];
      if (!fnEntry.name || !fnEntry.signature || !fnEntry.function) {
        why = "type " + std::string(type.name) + " has a malformed function entry";
        return false;
      }
      methods.emplace_back(fnEntry.name, fnEntry.signature, fnEntry.function);
    }
    out.emplace_back(type.name, std::move(methods));
  }
  return true;
}
}  // namespace

// The first match wins, as the table reader does not refuse duplicate names. The pointer lives as
// long as this Type.
const Method* Type::GetMethod(std::string_view name) const {
  for (const Method& m : methods_)
    if (m.name() == name) return &m;
  return nullptr;
}

const Type* Module::GetType(std::string_view name) const {
  for (const Type& t : types_)
    if (t.name() == name) return &t;
  return nullptr;
}

Module::~Module() {
  // The function pointers go first, since dlclose may unmap the code they lead to.
  types_.clear();
  if (handle_) dlclose(handle_);
  if (fd_ < 0) return;
  // The library may stay mapped (a module with unique symbols cannot be unloaded). Its link map
  // then keeps the name "/proc/self/fd/N", and the loader would hand out this old library for a
  // new module that got the same descriptor number: keep that number taken.
  if (void* still = dlopen(FdPath(fd_).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    // The RTLD_NOLOAD probe took a reference of its own, which is given back here; fd_ is
    // deliberately left open.
    dlclose(still);
    return;
  }
  close(fd_);
}

bool ModuleLoader::SetPublicKey(std::string_view base64, std::string* error) {
  State().publicKey.reset();
  // A key read from a file comes with its line end.
  while (!base64.empty() && std::isspace(static_cast<unsigned char>(base64.back())))
    base64.remove_suffix(1);
  while (!base64.empty() && std::isspace(static_cast<unsigned char>(base64.front())))
    base64.remove_prefix(1);
  // 32 bytes make 44 base64 characters; with a line end there would be 45, which Base64Decode
  // refuses as no multiple of four.
  std::vector<std::uint8_t> raw;
  if (!packages::Base64Decode(base64, raw) || raw.size() != 32) {
    std::string text = "module public key: want the base64 of 32 bytes";
    engine::EngineLog::Error(text);
    if (error) *error = std::move(text);
    return false;
  }
  State().publicKey = std::string(base64);
  return true;
}

void ModuleLoader::ClearPublicKey() {
  State().publicKey.reset();
}

bool ModuleLoader::hasPublicKey() {
  return State().publicKey.has_value();
}

bool ModuleLoader::CheckSignature(const std::string& name, std::span<const std::uint8_t> bytes,
                                  std::string_view signature, std::string* error) {
  LoaderState& state = State();
  // The comma operator drops the null pointer from Refuse and returns false.
  if (!state.publicKey) return Refuse(error, name, "refused: no module public key is set"), false;
  if (signature.empty()) return Refuse(error, name, "refused: not signed"), false;
  if (!packages::VerifySignature(bytes, signature, *state.publicKey))
    return Refuse(error, name, "refused: the signature does not verify"), false;
  return true;
}

std::shared_ptr<Module> ModuleLoader::LoadModule(const std::string& name,
                                                 std::span<const std::uint8_t> bytes,
                                                 std::string_view signature, std::string* error) {
  // Must precede dlopen, which already runs the library's initialisers.
  if (!CheckSignature(name, bytes, signature, error)) return nullptr;

  std::string why;
  int fd = SealedMemoryFile(name, bytes, why);
  if (fd < 0) return Refuse(error, name, why);
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from resolving those of libraries loaded later.
  void* handle = dlopen(FdPath(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror clears it, so the text is fetched just once.
    const char* text = dlerror();
    close(fd);
    return Refuse(error, name, std::string("cannot be loaded: ") + (text ? text : "?"));
  }
  // From here the Module owns handle and descriptor, so a bad type table releases both through its
  // destructor.
  std::shared_ptr<Module> module(new Module(name, handle, fd));
  if (!ReadTypeTable(handle, module->types_, why)) return Refuse(error, name, why);

  auto& list = State().modules;
  // Reached only after success: a failed reload leaves the earlier module findable. A replaced
  // module lives on for its holders, but Find no longer returns it.
  std::erase_if(list, [&](const auto& e) { return e.first == name || e.second.expired(); });
  list.emplace_back(name, module);
  return module;
}

std::shared_ptr<Module> ModuleLoader::Find(std::string_view name) {
  for (auto it = State().modules.rbegin(); it != State().modules.rend(); ++it)
    if (it->first == name)
      if (auto live = it->second.lock()) return live;
  return nullptr;
}

void ModuleLoader::LoadMetadataImage(const std::string& name, std::vector<std::uint8_t> bytes) {
  auto& images = State().images;
  for (auto& [n, b] : images)
    if (n == name) {
      b = std::move(bytes);
      return;
    }
  images.emplace_back(name, std::move(bytes));
}

// The pointer is good only until the next LoadMetadataImage or Reset, as adding an image can move
// the vector's elements.
const std::vector<std::uint8_t>* ModuleLoader::GetMetadataImage(std::string_view name) {
  for (const auto& [n, b] : State().images)
    if (n == name) return &b;
  return nullptr;
}

std::vector<std::string> ModuleLoader::MetadataImageNames() {
  std::vector<std::string> names;
  for (const auto& entry : State().images) names.push_back(entry.first);
  return names;
}

// Modules still held by callers stay loaded, but Find no longer knows them.
void ModuleLoader::Reset() {
  State() = LoaderState();
}

}  // namespace modules
