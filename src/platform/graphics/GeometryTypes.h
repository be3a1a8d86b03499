#pragma once

// The geometry values that the drawing classes use.
#include "platform/foundation/Geometry.h"
