/*
 * Defines the process-wide colour-profile flag, which starts out true.
 */
#include "color_match.h"

std::atomic<bool> COLOR_MATCH{true};
