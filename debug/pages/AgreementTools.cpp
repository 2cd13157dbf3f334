#include "debug/pages/AgreementTools.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <stdexcept>
#include <utility>

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/strutil.h>

#include "debug/pages/AgreementExtend.h"

namespace Message::Agreement {

using google::protobuf::FieldDescriptor;

namespace {

std::string& Builder() {
  static std::string builder = [] {
    std::string s;
    s.reserve(AgreementTools::kBuilderCapacity);
    return s;
  }();
  return builder;
}

template <class... Parts>
void Line(const Parts&... parts) {
  std::string& b = Builder();
  (b.append(parts), ...);
  b.push_back('\n');
}

std::string Spaces(int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

// Nesting of PrintProperties calls in the print that runs now.
int g_depth = 0;
struct DepthGuard {
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
};

AgreementTools::Clock& ClockRef() {
  static AgreementTools::Clock clock;
  return clock;
}

template <class T>
std::string Number(T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string EnumText(const google::protobuf::EnumDescriptor* type, int number) {
  const auto* value = type->FindValueByNumber(number);
  return value ? value->name() : std::to_string(number);  // open enums keep unknown numbers
}

// The text form of a field's value (index < 0: the singular value). A message renders as
// protobuf's one-line debug text; an unset message field is missing and renders as nothing.
std::string ValueText(const google::protobuf::Message& m, const FieldDescriptor* f, int index) {
  const auto* r = m.GetReflection();
  const bool one = index < 0;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return Number(one ? r->GetInt32(m, f) : r->GetRepeatedInt32(m, f, index));
    case FieldDescriptor::CPPTYPE_INT64:
      return Number(one ? r->GetInt64(m, f) : r->GetRepeatedInt64(m, f, index));
    case FieldDescriptor::CPPTYPE_UINT32:
      return Number(one ? r->GetUInt32(m, f) : r->GetRepeatedUInt32(m, f, index));
    case FieldDescriptor::CPPTYPE_UINT64:
      return Number(one ? r->GetUInt64(m, f) : r->GetRepeatedUInt64(m, f, index));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return Number(one ? r->GetFloat(m, f) : r->GetRepeatedFloat(m, f, index));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Number(one ? r->GetDouble(m, f) : r->GetRepeatedDouble(m, f, index));
    case FieldDescriptor::CPPTYPE_BOOL:
      return (one ? r->GetBool(m, f) : r->GetRepeatedBool(m, f, index)) ? "true" : "false";
    case FieldDescriptor::CPPTYPE_ENUM:
      return EnumText(f->enum_type(),
                      one ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, index));
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string s = one ? r->GetString(m, f) : r->GetRepeatedString(m, f, index);
      // Raw bytes would put control characters into the page and the saved file.
      return f->type() == FieldDescriptor::TYPE_BYTES ? google::protobuf::CEscape(s) : s;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      if (one) return r->HasField(m, f) ? r->GetMessage(m, f).ShortDebugString() : std::string();
      return r->GetRepeatedMessage(m, f, index).ShortDebugString();
  }
  return {};
}

}  // namespace

std::string AgreementTools::Print(LogType logType, const google::protobuf::Message* message) {
  if (!message) return {};
  std::string& b = Builder();
  b.clear();
  // The message's own text form is protobuf's one-line debug text (ShortDebugString); the time
  // is the local date and time as yyyy/MM/dd HH:mm:ss ("2026/12/27 18:57:24").
  Line(logType != LogType::SEND ? "Receive Msg: " : "Send Msg: ", message->ShortDebugString(), " ",
       LocalTime(Now(), "%Y/%m/%d %H:%M:%S"), "\r\n{");
  PrintProperties(message, 1);
  b.append("}");
  return b;
}

void AgreementTools::PrintProperties(const google::protobuf::Message* obj, int indent) {
  DepthGuard depth;
  try {
    if (g_depth > kMaxDepth) throw std::length_error("message nested too deep");
    if (!obj) throw std::invalid_argument("obj");
    const auto* type = obj->GetDescriptor();
    const auto* r = obj->GetReflection();
    if (!type || !r) throw std::invalid_argument("message without reflection");
    const std::string p = Spaces(indent * 3);
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* f = type->field(i);
      if (AgreementExtend::IsList(f)) {
        Line(p, f->name(), ".Count=", std::to_string(r->FieldSize(*obj, f)), ":\r\n", p, "{");
        PrintList(obj, f, indent + 2, IsObject(f));
        Line(p, "}");
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) {
        Line(p, f->name(), ":", ValueText(*obj, f, -1));
      } else {
        Line(p, f->name(), ":= ", ValueText(*obj, f, -1));
        if (AgreementExtend::IsRedefineClass(f)) {
          Line(p, "{");
          PrintProperties(r->HasField(*obj, f) ? &r->GetMessage(*obj, f) : nullptr, indent + 2);
          Line(p, "}");
        }
      }
    }
  } catch (const std::exception&) {
    // This object's lines end here; what was printed stays and the caller carries on.
  }
}

void AgreementTools::PrintList(const google::protobuf::Message* owner, const FieldDescriptor* list,
                               int indent, bool b) {
  if (!owner || !list) return;
  if (!list->is_repeated()) throw std::invalid_argument("list");
  if (b && list->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
    throw std::invalid_argument("elements without fields");
  const auto* r = owner->GetReflection();
  const std::string p = Spaces(indent * 3 - 3);
  const int count = r->FieldSize(*owner, list);
  for (int i = 0; i < count; ++i) {
    Line(p, "[", std::to_string(i + 1), "]", ValueText(*owner, list, i));
    if (b) PrintProperties(&r->GetRepeatedMessage(*owner, list, i), indent + 2);
  }
}

std::string AgreementTools::GetLogString(LogType type, std::int32_t id, std::string_view name) {
  const std::string n(name);
  const std::string i = std::to_string(id);
  switch (type) {
    case LogType::RECEIVED:
      return "<color=#FFFF00>Server :     id: " + i + "      msg: " + n + "</color>";
    case LogType::SEND:
      return "<color=#00FF00>Client  :     id: " + i + "      msg: " + n + "</color>";
  }
  return "<color=#FF0000>id: " + i + "      msg: " + n + "</color>";
}

bool AgreementTools::IsList(const FieldDescriptor* type) {
  if (!type) throw std::invalid_argument("type");
  return type->is_repeated();
}

bool AgreementTools::IsObject(const FieldDescriptor* property) {
  auto element = GetCollectionElementType(property);
  return element &&
         (*element == FieldDescriptor::TYPE_MESSAGE || *element == FieldDescriptor::TYPE_GROUP);
}

std::optional<FieldDescriptor::Type> AgreementTools::GetCollectionElementType(
    const FieldDescriptor* type) {
  if (!type) throw std::invalid_argument("type");
  if (!type->is_repeated()) return std::nullopt;
  return type->type();  // a map's elements are its entry messages
}

void AgreementTools::SetClock(Clock clock) {
  ClockRef() = std::move(clock);
}

std::chrono::system_clock::time_point AgreementTools::Now() {
  return ClockRef() ? ClockRef()() : std::chrono::system_clock::now();
}

std::string AgreementTools::LocalTime(std::chrono::system_clock::time_point now,
                                      const char* pattern) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, pattern, &local);
  return std::string(buf, n);
}

}  // namespace Message::Agreement
