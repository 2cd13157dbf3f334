#pragma once

#include <memory>

#include "core/PoolUtil.h"

namespace resources {

// A T from its pool (a new one when the pool is empty or was never made), built afresh in
// place so that nothing of its previous user survives, and shared so that the last owner puts
// it back.
template <class T>
std::shared_ptr<T> SpawnPooled() {
  std::unique_ptr<T> object = core::PoolUtil<T>::Spawn();
  if (object) {
    std::destroy_at(object.get());
    std::construct_at(object.get());
  } else {
    object = std::make_unique<T>();
  }
  return std::shared_ptr<T>(object.release(),
                            [](T* p) { core::PoolUtil<T>::Despawn(std::unique_ptr<T>(p)); });
}

}  // namespace resources
