#pragma once

#include <memory>
#include <string>

#include "platform/modules/ModuleLoader.h"

namespace packages {
struct Catalogue;
}
namespace resources {
class Bundle;
}

namespace host {

// Loads the code module carried by a loaded package: the bytes of its first asset, which must
// be a text asset, after the package's MD5 has been checked against the catalogue and with the
// signature the manifest gives beside the asset (the loader checks it before anything runs).
// Null with the reason, naming the package.
std::shared_ptr<modules::Module> LoadModuleFromBundle(const resources::Bundle& bundle,
                                                      std::string* error);

// Checks, before a version is made local, that its code would run: each code package of
// `catalogue` (the start module's and the game module's) lies whole on the device (its entry's
// length and MD5) and its module carries a signature by the player's key. Nothing is loaded. False
// with the reason, naming the package.
bool VerifyCodePackages(const packages::Catalogue& catalogue, std::string* error);

}  // namespace host
