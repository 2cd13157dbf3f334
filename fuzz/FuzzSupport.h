#pragma once

// Shared by the fuzz targets: the input as text, and a check that stops the run when a reader
// breaks a promise of its own (the sanitizers catch the rest).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

// A reader's accepted value written out and read back must give the same value: what the
// packer writes the player must read, byte for byte.
template <class Parse, class Value>
void RequireRoundTrip(Parse parse, const Value& value, const char* what) {
  const auto again = parse(ToJson(value), "round trip");
  Require(again.ok(), what);
  Require(ToJson(again.value) == ToJson(value), what);
}

// Calls a private member the way the class itself would, without changing the class: an
// explicit instantiation may name private members, and the friend it defines hands the member
// pointer out. `Tag` names the member's type as `type`.
template <class Tag, typename Tag::type Member>
struct Expose {
  friend typename Tag::type Get(Tag) { return Member; }
};

}  // namespace fuzz
