#pragma once

#include <string>

namespace net {

// A successful login as the channel SDK reported it.
struct LoginInfo {
  std::string data;  // the SDK's answer text
};

}  // namespace net
