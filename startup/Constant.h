#pragma once

#include <cstdint>
#include <string>

namespace startup {

// The values of a login hand-over. The start module only gives them their initial values.
class Constant {
 public:
  static std::string mToken;
  static std::int64_t time;
  static std::string loginName;
  static std::string loginCallBack;
  static std::string loginExt;
  static std::string gameID;
  static std::string extToken;
  static bool verifyResult;
};

}  // namespace startup
