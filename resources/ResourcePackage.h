#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace packages {
class Package;
}

namespace resources {

// The engine object of a loaded package: it lives exactly while its Bundle holds the package
// open, carries the package's name, and reports what the open package keeps in memory. The
// Bundle handles themselves are pooled and outlive their packages, so they are not the objects
// the profilers list.
class ResourcePackage : public engine::Object {
 public:
  ResourcePackage(std::string name, const packages::Package& package);

  const packages::Package& package() const { return package_; }

  std::string_view TypeName() const override { return "ResourcePackage"; }
  std::size_t RuntimeMemoryBytes() const override;

 private:
  const packages::Package& package_;
};

}  // namespace resources
