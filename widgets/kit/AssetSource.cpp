/*
 * Finds an asset by name and reads its bytes, either through an installed reader or from a list of
 * folders. Read is the entry point and picks between the two; ReadFromFolders resolves the name
 * and hands the path to ReadFile. The reader and the folder list are shared by the whole process
 * and have no lock.
 */
#include "widgets/kit/AssetSource.h"

#include <filesystem>
#include <fstream>

namespace widgets::kit {
namespace {
struct State {
  AssetSource::Reader reader;
  std::vector<std::string> folders;
};
// Allocated once and not destroyed, so reads during static destruction still find it.
State& state() {
  static auto* s = new State();
  return *s;
}
}  // namespace

bool AssetSource::ReadFromFolders(std::string_view name, std::vector<std::uint8_t>* out,
                                  std::string* error) {
  namespace fs = std::filesystem;
  fs::path direct(name);
  if (direct.is_absolute()) return AssetSource::ReadFile(direct.string(), out, error);
  std::string looked;
  for (const std::string& folder : state().folders) {
    fs::path p = fs::path(folder) / direct;
    std::error_code ec;
    // The first folder with the file wins, and a failure to read it is final: later folders are
    // not tried. The error_code overload keeps an unreachable folder from throwing.
    if (fs::is_regular_file(p, ec)) return AssetSource::ReadFile(p.string(), out, error);
    looked += (looked.empty() ? "" : ", ") + p.string();
  }
  if (error)
    *error =
        "asset '" + std::string(name) + "' not found" +
        (looked.empty() ? std::string(" (no asset folder set)") : " (looked at " + looked + ")");
  return false;
}

bool AssetSource::Read(std::string_view name, std::vector<std::uint8_t>* out, std::string* error) {
  // A false from the installed reader is returned as it is; falling back on the folders is up to
  // that reader.
  if (state().reader) return state().reader(name, out, error);
  return ReadFromFolders(name, out, error);
}

void AssetSource::SetReader(Reader reader) {
  state().reader = std::move(reader);
}

void AssetSource::AddFolder(std::string folder) {
  state().folders.push_back(std::move(folder));
}

void AssetSource::ClearFolders() {
  state().folders.clear();
}

bool AssetSource::ReadFile(const std::string& path, std::vector<std::uint8_t>* out,
                           std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open '" + path + "'";
    return false;
  }
  in.seekg(0, std::ios::end);
  auto size = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  out->resize(size);
  // An empty file succeeds with an empty buffer. When the read fails, `out` has already been
  // resized, so its old contents are gone.
  if (size > 0 &&
      !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
    if (error) *error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace widgets::kit
