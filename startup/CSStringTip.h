#pragma once

#include <string>

namespace startup {

// The start module's user-facing texts. "[efe7d0]" is the widget toolkit's inline colour code.
class CSStringTip {
 public:
  static const std::string CHECK_RESOURCE_UPDATE;
  static const std::string CHECK_UPDATE_ERROR;
  static const std::string UPDATE_TIPS;
  static const std::string CANCEL;
  static const std::string UPDATE;
  static const std::string RESTART_APP;
  static const std::string UPDATE_GAME;
  static const std::string INIT_GAME_RESOURCE;
  static const std::string INIT_RESOURCE;
  static const std::string INIT_RESOURCE_FAIL;
  static const std::string INIT_CONFIG_JSON;
  static const std::string MOVE_UPDATE_RES;
  static const std::string CHECK_UPDATE_RES;
  static const std::string VERSION_FILE_ERROR;
  static const std::string UPDATE_OVER;
};

}  // namespace startup
