/*
 * Keeps settings in an in-memory map with an SQLite table behind it. The first call that needs the
 * store opens it and loads the rows, after which reads are answered from the map. Writes and
 * deletes change the map and note the key in one of two sets, dirty or deleted, which never share
 * a key. Save replays both sets in one transaction and empties them only after the commit. All
 * calls share one Store and take no lock, so they have to come from one thread at a time.
 */
#include "platform/engine/StoredSettings.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  sqlite3* db = nullptr;
  std::string path;
  std::map<std::string, Value, std::less<>> values;
  std::set<std::string, std::less<>> dirty;    // written since the last Save
  std::set<std::string, std::less<>> deleted;  // deleted since the last Save
  // True with a null db means memory only: reads and writes still work on values, while Save
  // returns false.
  bool open = false;
};

Store& store() {
  static Store* s = new Store();
  return *s;
}

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (err) sqlite3_free(err);
  return rc == SQLITE_OK;
}

// Opens and reads the file; false when it is not a readable settings store.
bool TryLoad(Store& s, std::string& why) {
  if (sqlite3_open_v2(s.path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    why = s.db ? sqlite3_errmsg(s.db) : "cannot open";
    return false;
  }
  sqlite3_busy_timeout(s.db, 2000);
  // In WAL mode FULL syncs the log at each commit; with NORMAL the latest commits could be lost on
  // a power failure.
  if (!Exec(s.db, "PRAGMA journal_mode=WAL;") || !Exec(s.db, "PRAGMA synchronous=FULL;") ||
      !Exec(s.db,
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
            "num REAL, text TEXT);")) {
    why = sqlite3_errmsg(s.db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "SELECT key, kind, num, text FROM settings;", -1, &st, nullptr) !=
      SQLITE_OK) {
    why = sqlite3_errmsg(s.db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int kind = sqlite3_column_int(st, 1);
    // kind is the variant index that Save stored: 0 int, 1 float, anything else text. Reordering
    // the types in Value would misread existing files.
    if (kind == 0)
      s.values[key] = static_cast<int>(sqlite3_column_int64(st, 2));
    else if (kind == 1)
      s.values[key] = static_cast<float>(sqlite3_column_double(st, 2));
    else {
      const unsigned char* t = sqlite3_column_text(st, 3);
      s.values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  // Finalized before the result check, as sqlite3_close refuses to close a connection that still
  // has a live statement.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(s.db);
    return false;
  }
  return true;
}

void CloseDb(Store& s) {
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
}

void OpenAt(const std::string& path) {
  Store& s = store();
  CloseDb(s);
  s.values.clear();
  s.dirty.clear();
  s.deleted.clear();
  s.path = path;
  s.open = true;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string why;
  if (TryLoad(s, why)) return;
  EngineLog::Error("stored settings: '" + path + "' is unreadable (" + why +
                   "); it is moved aside and an empty store is used");
  // The connection must be closed before its files are renamed, and rows read before the failure
  // are thrown out.
  CloseDb(s);
  s.values.clear();
  // The log files move along with the database, for example settings.db-wal to
  // settings.db.corrupt-wal, so the new database does not start beside an old log.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path p = path + suffix;
    if (std::filesystem::exists(p, ec)) std::filesystem::rename(p, path + ".corrupt" + suffix, ec);
  }
  if (!TryLoad(s, why)) {
    EngineLog::Error("stored settings: cannot create '" + path + "' (" + why +
                     "); settings stay in memory only");
    CloseDb(s);
  }
}

Store& opened() {
  Store& s = store();
  if (!s.open) {
    std::string dir = Application::persistentDataPath();
    OpenAt((dir.empty() ? std::string(".") : dir) + "/settings.db");
  }
  return s;
}

template <class T>
std::optional<T> Get(std::string_view key) {
  Store& s = opened();
  auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  // A value of another type counts as missing: after SetInt("a", 3), GetFloat("a", 1.5f) gives 1.5
  // although HasKey("a") is true.
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

void Set(std::string_view key, Value v) {
  Store& s = opened();
  std::string k(key);
  s.values[k] = std::move(v);
  // Takes back a pending delete, so a key is in at most one set; k is moved from last because the
  // steps before still read it.
  s.deleted.erase(k);
  s.dirty.insert(std::move(k));
}

}  // namespace

int StoredSettings::GetInt(std::string_view key, int fallback) {
  return Get<int>(key).value_or(fallback);
}
float StoredSettings::GetFloat(std::string_view key, float fallback) {
  return Get<float>(key).value_or(fallback);
}
std::string StoredSettings::GetString(std::string_view key, std::string_view fallback) {
  auto v = Get<std::string>(key);
  return v ? *v : std::string(fallback);
}
void StoredSettings::SetInt(std::string_view key, int value) {
  Set(key, value);
}
void StoredSettings::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void StoredSettings::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}
bool StoredSettings::HasKey(std::string_view key) {
  return opened().values.count(key) > 0;
}

void StoredSettings::DeleteKey(std::string_view key) {
  Store& s = opened();
  std::string k(key);
  s.values.erase(k);
  s.dirty.erase(k);
  s.deleted.insert(std::move(k));
}

void StoredSettings::DeleteAll() {
  Store& s = opened();
  // Keys deleted earlier are no longer in values but already sit in deleted, so together they
  // cover each row that was loaded or saved.
  for (auto& [k, v] : s.values) s.deleted.insert(k);
  s.values.clear();
  s.dirty.clear();
}

bool StoredSettings::Save() {
  Store& s = opened();
  if (!s.db) return false;
  if (s.dirty.empty() && s.deleted.empty()) return true;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  // IMMEDIATE takes the write lock at once, so a database locked by another writer fails here and
  // not halfway through the rows.
  bool ok = Exec(s.db, "BEGIN IMMEDIATE;") &&
            sqlite3_prepare_v2(s.db,
                               "INSERT OR REPLACE INTO settings (key, kind, num, text) VALUES "
                               "(?1, ?2, ?3, ?4);",
                               -1, &put, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(s.db, "DELETE FROM settings WHERE key = ?1;", -1, &del, nullptr) ==
                SQLITE_OK;
  for (auto it = s.deleted.begin(); ok && it != s.deleted.end(); ++it) {
    sqlite3_bind_text(del, 1, it->c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(del) == SQLITE_DONE;
    sqlite3_reset(del);
  }
  for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
    // at() finds the key, because a dirty key has an entry in values: the delete paths remove it
    // from both.
    const Value& v = s.values.at(*it);
    sqlite3_bind_text(put, 1, it->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(put, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<int>(&v))
      sqlite3_bind_int64(put, 3, *i), sqlite3_bind_null(put, 4);
    else if (auto* f = std::get_if<float>(&v))
      sqlite3_bind_double(put, 3, *f), sqlite3_bind_null(put, 4);
    else
      sqlite3_bind_null(put, 3),
          sqlite3_bind_text(put, 4, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(put) == SQLITE_DONE;
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (ok) ok = Exec(s.db, "COMMIT;");
  if (!ok) {
    EngineLog::Error("stored settings: saving to '" + s.path + "' failed: " + sqlite3_errmsg(s.db));
    Exec(s.db, "ROLLBACK;");
    return false;
  }
  s.dirty.clear();
  s.deleted.clear();
  return true;
}

void StoredSettings::Open(const std::string& path) {
  OpenAt(path);
}

void StoredSettings::Close() {
  // Uses store() and not opened(), which would open a store just to close it. The next access
  // opens the default path, even if Open had chosen another.
  Store& s = store();
  CloseDb(s);
  s.values.clear();
  s.dirty.clear();
  s.deleted.clear();
  s.open = false;
}

std::string StoredSettings::path() {
  return opened().path;
}

}  // namespace engine
