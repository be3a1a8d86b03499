#pragma once

#include "core/cl_string.h"

// One line on standard output: a local time stamp "YYYYMMDD-hhmmss: ", the formatted message, a newline.
void CLLog(cl_string format, ...);
