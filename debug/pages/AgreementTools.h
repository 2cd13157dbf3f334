#pragma once

// The printer of the message-log page: a protocol message as a caption and as an indented text
// of all its fields, nested messages and repeated fields included.
//
// Protobuf reflection stands for the type's public properties: the fields in declaration order;
// a repeated field (a map too, as its repeated entries) is a list, a singular message field is
// a class whose fields print nested, an enum prints by value name.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>

#include "net/CSNetwork.h"

namespace google::protobuf {
class Message;
}

namespace Message::Agreement {

class AgreementTools {
 public:
  static constexpr std::size_t kBuilderCapacity = 1024;
  // Nested messages deeper than this print nothing below the cap: a parsed message of a
  // recursive type may nest as deep as its sender likes.
  static constexpr int kMaxDepth = 32;

  // "" for no message; else the header line, every field and the closing brace.
  static std::string Print(LogType logType, const google::protobuf::Message* message);
  // Appends the fields of `obj` at `indent` (3 spaces a step). An error (no object, the depth
  // cap) ends this object's lines where it happens; the caller goes on.
  static void PrintProperties(const google::protobuf::Message* obj, int indent);
  // The elements of the repeated field `list` of `owner`, numbered from 1; `b`: print each
  // element's fields below it. Nothing for a missing owner.
  static void PrintList(const google::protobuf::Message* owner,
                        const google::protobuf::FieldDescriptor* list, int indent, bool b);
  // The coloured caption of one logged message.
  static std::string GetLogString(LogType type, std::int32_t id, std::string_view name);

  // A field stands for the type of its property. Null throws std::invalid_argument("type").
  static bool IsList(const google::protobuf::FieldDescriptor* type);
  static bool IsObject(const google::protobuf::FieldDescriptor* property);
  // The element type of a repeated field; nothing for a singular one.
  static std::optional<google::protobuf::FieldDescriptor::Type> GetCollectionElementType(
      const google::protobuf::FieldDescriptor* type);

  // The local wall clock of the page's texts; tests set a fixed one, null restores the system's.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static void SetClock(Clock clock);
  static std::chrono::system_clock::time_point Now();
  // `now` in local time through a strftime pattern.
  static std::string LocalTime(std::chrono::system_clock::time_point now, const char* pattern);
};

}  // namespace Message::Agreement
