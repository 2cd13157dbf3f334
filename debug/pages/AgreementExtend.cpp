#include "debug/pages/AgreementExtend.h"

#include <stdexcept>

#include "debug/pages/AgreementTools.h"

namespace Message::Agreement {

bool AgreementExtend::IsList(const google::protobuf::FieldDescriptor* property) {
  return AgreementTools::IsList(property);
}

bool AgreementExtend::IsRedefineClass(const google::protobuf::FieldDescriptor* property) {
  if (!property) throw std::invalid_argument("property");
  return !property->is_repeated() &&
         property->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE;
}

}  // namespace Message::Agreement
