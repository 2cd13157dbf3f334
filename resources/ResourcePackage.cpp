/*
 * Wraps a borrowed package as an engine object; the package must outlive it, since memory queries
 * read it.
 */
#include "resources/ResourcePackage.h"

#include "platform/packages/Package.h"

namespace resources {

ResourcePackage::ResourcePackage(std::string name, const packages::Package& package)
    : engine::Object(std::move(name)), package_(package) {}

std::size_t ResourcePackage::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + package_.heldBytes();
}

}  // namespace resources
