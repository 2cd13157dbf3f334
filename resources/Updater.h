#pragma once

#include "core/CSGameMgrBase.h"

namespace resources {

// The resource ticker: once per frame, within a time slice, it advances loads, operations,
// instantiations and downloads, closes the bandwidth window and unloads what nobody uses.
class Updater : public core::CSGameMgrBase<Updater> {
 public:
  // Real seconds the ticker may spend per frame; every list still advances by at least one
  // item, so a slow item cannot stall the others for ever.
  static constexpr float kDefaultTimeSlice = 0.01f;
  float maxUpdateTimeSlice = kDefaultTimeSlice;

  void OnUpdate() override;

  // One tick without a component (tests and tools that run frames by hand).
  static void Tick(float timeSlice = kDefaultTimeSlice);
};

}  // namespace resources
