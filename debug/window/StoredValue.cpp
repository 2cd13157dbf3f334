#include "debug/window/StoredValue.h"

#include "platform/engine/StoredSettings.h"

namespace RJFramework {

using engine::StoredSettings;

void StoredValue::BeginUpdate() {
  ++m_Save;
}

void StoredValue::EndUpdate() {
  // An unmatched end must not leave the depth below 0, where nothing would ever save again.
  if (m_Save > 0) --m_Save;
  Save();
}

void StoredValue::Save() {
  if (m_Save != 0 || !m_Dirty) return;
  // A failed write is logged by the store and stays pending there; the next save retries it.
  StoredSettings::Save();
  m_Dirty = false;
}

StoredBool::StoredBool(std::string k, bool fallback) : StoredValueT(std::move(k)) {
  value = DoGet(fallback);
}

bool StoredBool::DoGet(bool fallback) {
  return StoredSettings::GetInt(key, fallback ? 1 : 0) != 0;
}

void StoredBool::DoSet() {
  StoredSettings::SetInt(key, value ? 1 : 0);
}

StoredFloat::StoredFloat(std::string k, float fallback) : StoredValueT(std::move(k)) {
  value = DoGet(fallback);
}

float StoredFloat::DoGet(float fallback) {
  return StoredSettings::GetFloat(key, fallback);
}

void StoredFloat::DoSet() {
  StoredSettings::SetFloat(key, value);
}

}  // namespace RJFramework
