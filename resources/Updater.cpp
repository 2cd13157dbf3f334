/*
 * Runs one frame of the resource system: OnUpdate passes its time slice to Tick, which sets one
 * deadline and advances the lists in a fixed order, clearing unused loadables last.
 */
#include "resources/Updater.h"

#include <chrono>

#include "resources/Download.h"
#include "resources/InstantiateObject.h"
#include "resources/Loadable.h"
#include "resources/Operation.h"

namespace resources {

WRENHOLD_COMPONENT(Updater);

void Updater::OnUpdate() {
  Tick(maxUpdateTimeSlice);
}

void Updater::Tick(float timeSlice) {
  // A slice of 0.01 ends 10 ms from now; the calls given the deadline share it, so a slow early
  // one leaves less for the later ones.
  const Deadline deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<float>(timeSlice));
  Download::UpdateAll();
  Loadable::UpdateAll(deadline);
  Operation::UpdateAll(deadline);
  InstantiateObject::UpdateObjects();
  Loadable::ClearUnused(deadline);
}

}  // namespace resources
