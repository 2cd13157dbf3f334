#pragma once

#include <cstdint>

namespace host {

// The chosen server-entry id.
class CSConstantPlatformID {
 public:
  static constexpr std::int32_t kUnset = -1;
  // -1 until an entry is chosen; the entry chooser writes it directly.
  static inline std::int32_t platformID = kUnset;

  // The chosen id, or while none is chosen the channel SDK's channel id, asked on every call
  // (0 when the SDK cannot answer).
  static std::int32_t GetVersionPlatformID();
  static void SetVersionPlatformID(std::int32_t id) { platformID = id; }
};

}  // namespace host
