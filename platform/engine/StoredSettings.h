#pragma once

#include <string>
#include <string_view>

namespace engine {

// Key-value settings kept in SQLite under the persistent folder. Changes live in memory until
// Save, which writes them in one transaction; what Save wrote survives a crash.
class StoredSettings {
 public:
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // False (and a log line) when the write failed; the changes stay pending.
  static bool Save();

  // Opens the store at `path` (the default is <persistent folder>/settings.db, opened on first
  // use). A corrupt or unreadable file is reported, moved aside and replaced by an empty store.
  static void Open(const std::string& path);
  // Forgets the open store without saving (tests simulate a crash with it).
  static void Close();
  static std::string path();
};

}  // namespace engine
