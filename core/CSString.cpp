/*
 * Defines the built-in start-up texts by numeric id, with {0} and {1} as slots for progress
 * values.
 */
#include "core/CSString.h"

namespace core {

const std::unordered_map<std::uint32_t, std::string> CSString::tip = {
    {1, "正在准备资源{0}%，不消耗流量，请稍等..."},
    {2, "正在初始化资源{0}%，不消耗流量，请稍等..."},
    {3, "正在初始化资源，请稍等..."},
    {4, "初始化资源失败，请重启游戏"},
    {5, "正在更新游戏运行必需的数据 {0}/{1}MB"},
    {6, "正在为您解压资源包（过程不消耗流量）"},
    {7, "正在获取更新列表"},
};

}  // namespace core
