#pragma once

// The engine fixture lives in the shared test support.
#include "support/WorldTest.h"
