// The demonstration firmware's settings back at their power-on values. A
// fresh process starts with them; tests that power the firmware on many
// times in one process put them back before each start.
#ifndef BRELLIX_TESTS_DEMO_SETTINGS_H
#define BRELLIX_TESTS_DEMO_SETTINGS_H

#include "demo/demo_params.h"

inline void RestoreDemoSettings()
{
    static const uint8_t kDefaults[PARAM_COUNT] = PARAM_DEFAULTS;
    for (uint8_t i = 0; i < PARAM_COUNT; ++i)
        g_params[i] = kDefaults[i];
}

#endif
