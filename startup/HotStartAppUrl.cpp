#include "startup/HotStartAppUrl.h"

#include <string_view>

#include "core/PlayerSettings.h"
#include "host/CSConstantMain.h"

namespace startup {
namespace {

// A host setting may carry a scheme and a trailing slash: "https://h:1/" and "h:1" both work.
std::string_view Authority(std::string_view host, std::string_view* scheme) {
  for (std::string_view s : {"https://", "http://"})
    if (host.substr(0, s.size()) == s) {
      *scheme = s;
      host.remove_prefix(s.size());
      break;
    }
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  return host;
}

// The host's own scheme, else plain HTTP.
std::string HttpAddress(std::string_view host, std::string_view pathAndQuery) {
  std::string_view scheme = "http://";
  std::string_view authority = Authority(host, &scheme);
  return std::string(scheme) + std::string(authority) + std::string(pathAndQuery);
}

// The entry list decides which servers the client trusts: it travels over verified TLS only.
std::string HttpsAddress(std::string_view host, std::string_view pathAndQuery) {
  std::string_view ignored;
  return "https://" + std::string(Authority(host, &ignored)) + std::string(pathAndQuery);
}

}  // namespace

std::string HotStartAppUrl::GetVersionResInfo(bool /*isStandbyDomain*/) {
  const core::PlayerSettings& settings = core::PlayerSettings::Get();
  const std::int32_t id = host::CSConstantMain::platformid();
  if (id == 0) return HttpAddress(settings.localNetworkHost, "/entry_list.txt");
  return HttpsAddress(settings.entryListHost,
                      "/serverlist/entry_list_" + std::to_string(id) + ".txt");
}

std::string HotStartAppUrl::GetResUpdateInfo(bool /*isStandbyDomain*/) {
  const core::PlayerSettings& settings = core::PlayerSettings::Get();
  if (host::CSConstantMain::platformid() == 0)
    return HttpAddress(settings.localNetworkHost, "/PXRWVersion.txt");
  // The id is read again for the address: before a choice every read asks the channel SDK.
  return HttpAddress(settings.configHost, "/vnbtapi?action=clientpzdata&platformid=" +
                                              std::to_string(host::CSConstantMain::platformid()));
}

}  // namespace startup
