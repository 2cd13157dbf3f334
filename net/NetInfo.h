#pragma once

#include <cstdint>
#include <memory>

namespace google::protobuf {
class Message;
}

namespace net {

// One received server message for the loaded code: its id and the decoded message (empty when
// no parser is registered for the id, and for the connection events 101 to 103).
struct NetInfo {
  std::int32_t msgId = 0;
  std::shared_ptr<const google::protobuf::Message> msg;
};

}  // namespace net
