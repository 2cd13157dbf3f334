/*
 * Decides whether a stored file, or a slice of one, still has the length and MD5 it should have,
 * hashing only when it must. Check takes the file's size, times and inode, tests the length, and
 * then either reuses the remembered MD5 or reads the bytes again. The remembered results live in
 * one process-wide State without a lock, so all calls belong on one thread. SetStore fills that
 * map from a JSON file; Check writes it back now and then, and Flush writes what is left.
 */
#include "resources/VerifiedFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "platform/packages/Crypto.h"
#include "resources/Files.h"

namespace resources {
namespace {

using Seen = VerifiedFiles::Seen;

// `dirty` means that `seen` has changed since the last attempt to write it; `warned` limits the
// log to one warning per store.
struct State {
  std::string store;
  VerifiedFiles::Store seen;
  bool warned = false;
  bool dirty = false;
  std::chrono::steady_clock::time_point savedAt{};
};

// A first launch hashes every package: the file is rewritten at most this often meanwhile.
constexpr std::chrono::seconds kSaveInterval{1};

// Made on first use and never deleted, so it stays usable while other statics are destroyed at
// exit.
State& state() {
  static auto* s = new State();
  return *s;
}

// Offset 100 and length 50 of "a.pack" give "a.pack@100+50"; a whole file of 50 bytes gives
// "a.pack@-1+50". The two never share a result.
std::string Key(const VerifiedFiles::Range& r) {
  return r.path + "@" + std::to_string(r.offset) + "+" + std::to_string(r.length);
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Fills every field except md5, which stays for Check to set. Times become one number of
// nanoseconds: 2 s and 5 ns are 2000000005.
bool StatFile(const std::string& path, Seen* out, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Fail(error, path + ": " + std::strerror(errno));
  out->size = st.st_size;
  out->mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out->inode = st.st_ino;
  return true;
}

// Reads blocks of 65536 bytes, so 150000 bytes come as 65536, 65536 and 18928. A block that comes
// up short is an error, and `md5` is written only after the last one.
bool HashRange(const std::string& path, std::int64_t offset, std::int64_t length, std::string* md5,
               std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.seekg(offset)) return Fail(error, "cannot read " + path);
  packages::Md5Hasher hasher;
  std::vector<char> buffer(1 << 16);
  for (std::int64_t left = length; left > 0;) {
    const auto want = static_cast<std::streamsize>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    if (!in.read(buffer.data(), want))
      return Fail(error, "cannot read " + std::to_string(length) + " bytes at " +
                             std::to_string(offset) + " of " + path);
    hasher.Update(buffer.data(), static_cast<std::size_t>(want));
    left -= want;
  }
  *md5 = hasher.HexDigest();
  return true;
}

// The flag and the time are set before the write is tried, so a disk that refuses is not tried
// again for each package hashed within the same second.
void Save() {
  State& s = state();
  s.dirty = false;
  s.savedAt = std::chrono::steady_clock::now();
  if (s.store.empty()) return;
  std::string error;
  // Only a cache: a full or read-only disk, or a power cut, costs hashing again later, nothing
  // else; waiting for the disk here would stall the frame.
  if (!files::WriteAtomically(s.store, VerifiedFiles::StoreText(s.seen), &error,
                              files::Durability::Cache) &&
      !s.warned) {
    s.warned = true;
    engine::EngineLog::Warning("verified files are not remembered: " + error);
  }
}

// False for an absent key as well as for a number that ReadJsonNumber reports an error for.
bool Whole(const nlohmann::json& item, const char* key, auto* out) {
  auto it = item.find(key);
  return it != item.end() && engine::ReadJsonNumber(*it, key, *out).empty();
}

}  // namespace

bool VerifiedFiles::Check(const Range& range, const std::string& md5, std::string* error,
                          bool fresh) {
  Seen now;
  if (!StatFile(range.path, &now, error)) return false;
  // A whole file must match the length exactly. Both length tests come before the hashing, so a
  // truncated file costs no read.
  const bool whole = range.offset < 0;
  if (whole && now.size != range.length)
    return Fail(error, range.path + ": damaged: " + std::to_string(now.size) +
                           " bytes, the catalogue's entry says " + std::to_string(range.length));
  // A range at 100 of 50 bytes needs a file of at least 150; bytes after the range are allowed.
  if (!whole && now.size < range.offset + range.length)
    return Fail(error, range.path + ": damaged: " + std::to_string(now.size) +
                           " bytes, too short for " + std::to_string(range.length) + " bytes at " +
                           std::to_string(range.offset));
  State& s = state();
  const std::string key = Key(range);
  auto it = s.seen.find(key);
  Seen before = it == s.seen.end() ? Seen{} : it->second;
  // Copying the old MD5 makes the comparison below depend on size, times and inode alone.
  now.md5 = before.md5;
  if (fresh || it == s.seen.end() || !(before == now)) {
    if (!HashRange(range.path, whole ? 0 : range.offset, range.length, &now.md5, error))
      return false;
    // The MD5 found is kept even when it is not the one wanted: an unchanged damaged file then
    // fails again without being read again.
    s.seen[key] = now;
    s.dirty = true;
    if (std::chrono::steady_clock::now() - s.savedAt >= kSaveInterval) Save();
  }
  if (now.md5 == md5) return true;
  return Fail(error,
              range.path + ": damaged: MD5 " + now.md5 + " differs from the catalogue's " + md5);
}

void VerifiedFiles::Flush() {
  if (state().dirty) Save();
}

// Results not yet written to the previous store are dropped here, so call Flush first to keep
// them. A file that cannot be read leaves the map empty without an error.
void VerifiedFiles::SetStore(const std::string& path) {
  State& s = state();
  s.store = path;
  s.seen.clear();
  s.warned = false;
  s.dirty = false;
  std::string text, error;
  if (path.empty() || !files::Exists(path) || !files::ReadText(path, &text, &error)) return;
  s.seen = ParseStore(text);
}

VerifiedFiles::Store VerifiedFiles::ParseStore(std::string_view text) {
  Store store;
  // With exceptions off, text that is not JSON gives a discarded value, which is not an array
  // either.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return store;  // a damaged cache is simply empty
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) continue;
    // An entry of another shape is skipped: its file is hashed again.
    auto key = item.find("key"), md5 = item.find("md5");
    Seen seen;
    if (key == item.end() || !key->is_string() || md5 == item.end() || !md5->is_string() ||
        !Whole(item, "size", &seen.size) || !Whole(item, "mtime", &seen.mtimeNs) ||
        !Whole(item, "ctime", &seen.ctimeNs) || !Whole(item, "inode", &seen.inode))
      continue;
    seen.md5 = md5->get<std::string>();
    // When a key occurs twice, the later entry wins.
    store[key->get<std::string>()] = std::move(seen);
  }
  return store;
}

std::string VerifiedFiles::StoreText(const Store& store) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [key, seen] : store)
    list.push_back({{"key", key},
                    {"size", seen.size},
                    {"mtime", seen.mtimeNs},
                    {"ctime", seen.ctimeNs},
                    {"inode", seen.inode},
                    {"md5", seen.md5}});
  // Paths are bytes, not always UTF-8: such a key is written with U+FFFD in place of what JSON
  // cannot hold, never matches its file again, and costs that file a new hash.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The empty path only detaches the store: the file on disk stays and can be read by a later
// SetStore.
void VerifiedFiles::Reset() {
  SetStore({});
}

}  // namespace resources
