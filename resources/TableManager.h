#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "platform/engine/EngineLog.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"

namespace resources {

// Base of the data-table managers: one Protocol Buffers message per table file whose field 1
// is the repeated row, loaded from "Table/" + the table name in lower case, rows kept by key.
// TableArrayT is the file's message, T the row, K the key, T_1 the manager itself.
template <class TableArrayT, class T, class K, class T_1>
class TableManager : public core::Singleton<T_1> {
 public:
  virtual ~TableManager() = default;

  // "Table/" + the table name in lower case.
  std::string TablePath() const {
    std::string name = TableName();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "Table/" + name;
  }

  // Loads the table through the asset cache; `done` gets whether the rows could be read.
  void LoadAsync(std::function<void(bool)> done = {}) {
    Asset::LoadAsync(TablePath(), AssetType::Text, [this, done](Asset* asset) {
      bool ok = false;
      if (asset->status != LoadableStatus::Success)
        engine::EngineLog::Error("table " + TablePath() + ": " + asset->error);
      else if (auto* text = asset->Get<TextAsset>())
        ok = Load(text->bytes());
      asset->Release();  // the rows are kept; the file is not needed any more
      if (done) done(ok);
    });
  }

  // Reads a table file; false (and a log line naming the table) when the bytes are not one.
  bool Load(std::span<const std::uint8_t> bytes) {
    TableArrayT table;
    const auto* field = TableArrayT::descriptor()->FindFieldByNumber(1);
    if (!field || !field->is_repeated() || field->message_type() != T::descriptor()) {
      engine::EngineLog::Error("table " + TablePath() + ": field 1 is not its row list");
      return false;
    }
    if (!table.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
      engine::EngineLog::Error("table " + TablePath() + ": not a valid table file");
      return false;
    }
    dic_.clear();
    const auto rows = table.GetReflection()->template GetRepeatedFieldRef<T>(table, field);
    for (const T& row : rows) dic_[GetKey(row)] = row;
    loaded_ = true;
    return true;
  }

  bool isLoaded() const { return loaded_; }
  std::size_t Count() const { return dic_.size(); }
  // The row of `key`, or null.
  const T* Find(const K& key) const {
    auto it = dic_.find(key);
    return it == dic_.end() ? nullptr : &it->second;
  }

 protected:
  virtual std::string TableName() const = 0;
  virtual K GetKey(const T& row) const = 0;

 private:
  std::unordered_map<K, T> dic_;
  bool loaded_ = false;
};

}  // namespace resources
