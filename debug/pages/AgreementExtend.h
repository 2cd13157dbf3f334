#pragma once

#include <google/protobuf/descriptor.h>

namespace Message::Agreement {

// Property tests of the printer; a field stands for its property.
class AgreementExtend {
 public:
  // A repeated field (maps included). Null throws std::invalid_argument.
  static bool IsList(const google::protobuf::FieldDescriptor* property);
  // A singular message field: printed with its own fields below it.
  static bool IsRedefineClass(const google::protobuf::FieldDescriptor* property);
};

}  // namespace Message::Agreement
