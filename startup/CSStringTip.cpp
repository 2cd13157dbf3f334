/*
 * Defines the texts shown during startup, some with numbered places such as {0} that the caller
 * must fill. They are built at run time, so static initialisers in other source files must not
 * read them.
 */
#include "startup/CSStringTip.h"

namespace startup {

const std::string CSStringTip::CHECK_RESOURCE_UPDATE = "正在检测资源更新";
const std::string CSStringTip::CHECK_UPDATE_ERROR = "资源更新检测失败";
// The unit "M" is part of the text, so {0} takes the bare number.
const std::string CSStringTip::UPDATE_TIPS = "[efe7d0]当前版本有更新,更新大小为{0}M,是否进行更新?";
const std::string CSStringTip::CANCEL = "取消";
const std::string CSStringTip::UPDATE = "更新";
const std::string CSStringTip::RESTART_APP = "正在重启游戏";
// Only "/s" is fixed here, so {2} needs its own size unit.
const std::string CSStringTip::UPDATE_GAME = "正在更新游戏运行必需的数据 {0}/{1},  网速：{2}/s";
const std::string CSStringTip::INIT_GAME_RESOURCE = "正在初始化资源{0}%，不消耗流量，请稍等...";
const std::string CSStringTip::INIT_RESOURCE = "正在初始化资源，请稍等...";
const std::string CSStringTip::INIT_RESOURCE_FAIL = "初始化资源失败，请重启游戏";
const std::string CSStringTip::INIT_CONFIG_JSON = "正在初始化版本文件";
const std::string CSStringTip::MOVE_UPDATE_RES = "正在移动资源";
const std::string CSStringTip::CHECK_UPDATE_RES = "资源检测失败,请重新登陆";
const std::string CSStringTip::VERSION_FILE_ERROR = "版本文件异常，请重启游戏";
const std::string CSStringTip::UPDATE_OVER = "进入游戏";

}  // namespace startup
