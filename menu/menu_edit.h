// Value editors and the error screen. The editors change working bytes that
// a screen keeps in its scratch and never draw; the error screen is a node
// of its own that covers the editing screen until the next key.
#ifndef BRELLIX_MENU_EDIT_H
#define BRELLIX_MENU_EDIT_H

#include <stdint.h>

#include "menu_node.h"

enum MenuError : uint8_t {
    ERR_ABOVE_MAX = 1, /* KEY_PLUS at or above the upper bound */
    ERR_BELOW_MIN = 2, /* KEY_MINUS at or below the lower bound */
};

/** Time fields in a screen's scratch: hour, minute, selector (0 = hour). */
enum : uint8_t { TIME_HOUR = 0, TIME_MINUTE = 1, TIME_SELECTOR = 2, TIME_FIELDS = 3 };

/** The error screen: no tree parent, one scratch byte holding the code. */
extern MenuNode g_errorNode;

/** Step *value within [min, max] (upper bound first); crossing a bound
    pushes the error screen, KEY_CANCEL goes back without storing. */
void EditBoundedValue(uint8_t key, uint8_t* value, uint8_t max, uint8_t min);
/** Step the selected time field without wrap-around, KEY_SWITCH toggles
    the field, KEY_CANCEL goes back without storing. */
void EditTimeValue(uint8_t key, uint8_t* fields);
/** Draw "Error:" and the two-digit code; row 1 blank. */
void ErrorShow(MenuNode* node);
/** Any key returns to the covered screen; blink ticks are ignored. */
void ErrorEvent(MenuNode* node, uint8_t kind, const uint8_t* data);

#endif
