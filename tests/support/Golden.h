#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Image.h"

namespace testing_support {

// Compares a rendered picture with a golden PNG: a pixel matches when every channel is within
// `channelTolerance`; at most `mismatchShare` of the pixels may differ. On failure the picture
// and a diff (mismatches in red) are written as <outPrefix>actual.png and <outPrefix>diff.png.
// WRENHOLD_UPDATE_GOLDEN=1 writes the golden anew instead (the result says so).
struct GoldenResult {
  bool rewritten = false;
  ::testing::AssertionResult match = ::testing::AssertionSuccess();
};
GoldenResult CompareWithGolden(const gfx::Image& shot, const std::string& goldenPath,
                               int channelTolerance, double mismatchShare,
                               const std::string& outPrefix);

}  // namespace testing_support
