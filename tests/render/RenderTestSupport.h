#pragma once

#include "support/LogCapture.h"

namespace rendertest {

using testing_support::LogCapture;

}  // namespace rendertest
