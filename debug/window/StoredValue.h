#pragma once

// Typed values in the engine's stored settings: read once when made, written back only when
// they change. Saving to disk is batched: between BeginUpdate and the matching EndUpdate no
// save happens, and the outermost EndUpdate saves once when something changed. A change made
// outside any batch is saved at once.

#include <string>

namespace RJFramework {

class StoredValue {
 public:
  static void BeginUpdate();
  static void EndUpdate();
  static void Save();

 protected:
  // Process-wide: one batch depth and one dirty mark for every stored value.
  static inline int m_Save = 0;
  static inline bool m_Dirty = false;
};

template <class T>
class StoredValueT : public StoredValue {
 public:
  virtual ~StoredValueT() = default;

  std::string key;
  T value{};

  void Set(T newValue) {
    if (value == newValue) return;
    value = newValue;
    DoSet();
    m_Dirty = true;
    Save();
  }

  operator T() const { return value; }

 protected:
  // The derived constructor reads the stored value (DoGet is not yet its own in here).
  explicit StoredValueT(std::string k) : key(std::move(k)) {}

  virtual T DoGet(T fallback) = 0;
  virtual void DoSet() = 0;
};

// Held in the store as an integer: 0 is false, any other value true.
class StoredBool : public StoredValueT<bool> {
 public:
  StoredBool(std::string key, bool fallback);

 protected:
  bool DoGet(bool fallback) override;
  void DoSet() override;
};

class StoredFloat : public StoredValueT<float> {
 public:
  StoredFloat(std::string key, float fallback);

 protected:
  float DoGet(float fallback) override;
  void DoSet() override;
};

}  // namespace RJFramework
