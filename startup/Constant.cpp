/*
 * Gives the shared login values their storage; they start empty, zero or false until assigned
 * elsewhere.
 */
#include "startup/Constant.h"

namespace startup {

std::string Constant::mToken;
std::int64_t Constant::time = 0;
std::string Constant::loginName;
std::string Constant::loginCallBack;
std::string Constant::loginExt;
std::string Constant::gameID;
std::string Constant::extToken;
bool Constant::verifyResult = false;

}  // namespace startup
