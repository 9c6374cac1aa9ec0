// Parameter store and the six parameter screens: five bounded numbers and
// one time of day. Each screen edits a working copy in its scratch and
// stores it into g_params only on KEY_OK.
#ifndef BRELLIX_DEMO_PARAMS_H
#define BRELLIX_DEMO_PARAMS_H

#include <stdint.h>

#include "menu/menu_node.h"

enum : uint8_t {
    PARAM_COUNT = 7,   /* bytes of settings */
    PARAM_SCREENS = 6, /* screens that edit them */
    PARAM_HOUR = 2,
    PARAM_MINUTE = 3,
    PARAM_TIME_SCREEN = 2, /* g_paramNodes index of the time screen */
};

/** Settings at power-on: Parameter1, Parameter2, hour, minute, 4, 5, 6. */
// clang-format off
#define PARAM_DEFAULTS {10, 20, 12, 40, 40, 50, 60}
// clang-format on

extern uint8_t g_params[PARAM_COUNT];
/** Index i is the screen the main menu opens as entry i. */
extern MenuNode g_paramNodes[PARAM_SCREENS];

/** A number screen: clear, title, load the working value (drawn on blink). */
void ParamShow(MenuNode* node);
/** A number screen: blink the value, store on KEY_OK, else edit. */
void ParamEvent(MenuNode* node, uint8_t kind, const uint8_t* data);
/** Parameter1 back from the error screen: redraw, keep the unsaved edit. */
void Param1Return(MenuNode* node);
/** The time screen: clear, title, colon, load hour and minute. */
void TimeParamShow(MenuNode* node);
/** The time screen: blink the selected field, store on KEY_OK, else edit. */
void TimeParamEvent(MenuNode* node, uint8_t kind, const uint8_t* data);

#endif
