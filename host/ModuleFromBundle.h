#pragma once

#include <memory>
#include <string>

#include "platform/modules/ModuleLoader.h"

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

}  // namespace host
