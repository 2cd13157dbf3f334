/*
 * Compares in stages, each returning early on failure: the update switch, loading the golden, the
 * sizes, then the pixels. The switch comes first so that a golden that does not exist yet can be
 * written. The diff is built in the same pass as the count, but saved only when too many pixels
 * differ.
 */
#include "support/Golden.h"

#include <cstdlib>

namespace testing_support {

GoldenResult CompareWithGolden(const gfx::Image& shot, const std::string& goldenPath,
                               int channelTolerance, double mismatchShare,
                               const std::string& outPrefix) {
  GoldenResult r;
  std::string error;
  // Only the first character counts: "1" and "10" rewrite, while unset, empty or "0" compares.
  if (const char* update = std::getenv("WRENHOLD_UPDATE_GOLDEN"); update && *update == '1') {
    r.rewritten = true;
    // `rewritten` is true even when saving fails, so `match` must be looked at as well.
    if (!gfx::SavePng(shot, goldenPath, &error)) r.match = ::testing::AssertionFailure() << error;
    return r;
  }
  gfx::Image golden;
  if (!gfx::LoadPng(goldenPath, &golden, &error)) {
    r.match = ::testing::AssertionFailure() << error;
    return r;
  }
  // The loop reads both pictures at the same coordinates, so the sizes must agree first.
  if (golden.width != shot.width || golden.height != shot.height) {
    r.match = ::testing::AssertionFailure()
              << goldenPath << " is " << golden.width << "x" << golden.height << ", the picture "
              << shot.width << "x" << shot.height;
    return r;
  }
  gfx::Image diff(shot.width, shot.height);
  int mismatches = 0, worst = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::uint8_t* a = shot.At(x, y);
      const std::uint8_t* b = golden.At(x, y);
      int d = 0;
      // The largest channel difference decides, not the sum: 3, 0, 5, 0 gives 5. Alpha counts too.
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
      worst = std::max(worst, d);
      const bool same = d <= channelTolerance;
      std::uint8_t* p = diff.At(x, y);
      // Matching pixels are darkened to a third so that the red ones stand out.
      p[0] = same ? a[0] / 3 : 255;
      p[1] = same ? a[1] / 3 : 0;
      p[2] = same ? a[2] / 3 : 0;
      p[3] = 255;
      mismatches += same ? 0 : 1;
    }
  // Rounded down: a share of 0.001 of 64x64 is 4.096, so 4 pixels may differ.
  const int allowed = static_cast<int>(mismatchShare * shot.width * shot.height);
  if (mismatches > allowed) {
    gfx::SavePng(shot, outPrefix + "actual.png");
    gfx::SavePng(diff, outPrefix + "diff.png");
    r.match = ::testing::AssertionFailure()
              << mismatches << " pixels differ from " << goldenPath << " by more than "
              << channelTolerance << " (" << allowed << " allowed, worst " << worst << "); see "
              << outPrefix << "actual.png and " << outPrefix << "diff.png";
  }
  return r;
}

}  // namespace testing_support
