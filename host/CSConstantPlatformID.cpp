/*
 * Prefers the chosen id, where 0 counts as chosen, over the channel id.
 */
#include "host/CSConstantPlatformID.h"

#include "net/QuDaoInterface.h"

namespace host {

std::int32_t CSConstantPlatformID::GetVersionPlatformID() {
  if (platformID >= 0) return platformID;
  return net::QuDaoInterface::Instance().GetChannelId();
}

}  // namespace host
