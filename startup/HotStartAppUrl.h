#pragma once

#include <string>

namespace startup {

// The addresses of the entry list and the client configuration, built from the server-entry id
// and the hosts in the player's settings. Entry id 0 selects the local-network server.
class HotStartAppUrl {
 public:
  // The entry list: "/serverlist/entry_list_{id}.txt" on the entry-list host, always HTTPS;
  // for id 0 "entry_list.txt" on the local-network host. The flag does not change the address.
  static std::string GetVersionResInfo(bool isStandbyDomain);
  // The configuration: "/vnbtapi?action=clientpzdata&platformid={id}" on the configuration
  // host; for id 0 "PXRWVersion.txt" on the local-network host.
  static std::string GetResUpdateInfo(bool isStandbyDomain);
};

}  // namespace startup
