// Parameter screens. The five number screens share one pair of callbacks
// and find their title, setting and bounds by their place in g_paramNodes.
#include "demo_params.h"

#include "lcd/lcd_text.h"
#include "menu/menu_edit.h"

uint8_t g_params[PARAM_COUNT] = PARAM_DEFAULTS;
MenuNode g_paramNodes[PARAM_SCREENS];

namespace {

/* The title is kept in the record rather than pointed at, which saves a
   pointer per screen. */
struct NumberScreen {
    char title[12];
    uint8_t param; /* g_params byte */
    uint8_t min;
    uint8_t max;
};

/* Indexed like g_paramNodes. Entry 2 is the time screen, which uses only
   its title: its two settings are PARAM_HOUR and PARAM_MINUTE. In flash on
   every core: its bytes are read through LcdFlashByte. */
const NumberScreen kNumberScreens[PARAM_SCREENS] LCD_FLASH = {
    {"Parameter1:", 0, 5, 15},
    {"Parameter2:", 1, 15, 25},
    {"Parameter3:", 0, 0, 0},
    {"Parameter4:", 4, 35, 45},
    {"Parameter5:", 5, 45, 55},
    {"Parameter6:", 6, 55, 65},
};

/* Out of line: the node's index costs a division by the record size, which
   is better paid in one place. */
__attribute__((noinline)) const NumberScreen& ScreenOf(const MenuNode* node)
{
    return kNumberScreens[node - g_paramNodes];
}

void PutTitle(const MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, LcdFlashTextOf(ScreenOf(node).title));
}

} // namespace

void ParamShow(MenuNode* node)
{
    PutTitle(node);
    node->scratch[0] = g_params[LcdFlashByte(&ScreenOf(node).param)];
}

void ParamEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    const NumberScreen& screen = ScreenOf(node);
    if (kind == MENU_EVENT_BLINK) {
        if (*data != 0)
            LcdPutNum2(7, 1, node->scratch[0]);
        else
            LcdPutString(7, 1, LCD_TEXT("  ")); /* two empty cells: the value flashes */
    } else if (*data == KEY_OK) {
        g_params[LcdFlashByte(&screen.param)] = node->scratch[0];
        MenuBack();
    } else {
        EditBoundedValue(*data, &node->scratch[0], LcdFlashByte(&screen.max), LcdFlashByte(&screen.min));
    }
}

void Param1Return(MenuNode* node)
{
    PutTitle(node);
}

void TimeParamShow(MenuNode* node)
{
    PutTitle(node);
    LcdPutChar(7, 1, ':');
    node->scratch[TIME_HOUR] = g_params[PARAM_HOUR];
    node->scratch[TIME_MINUTE] = g_params[PARAM_MINUTE];
}

void TimeParamEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    uint8_t* const fields = node->scratch;
    if (kind == MENU_EVENT_BLINK) {
        /* Only the selected field blinks; the colon and the other field stay. */
        if (*data != 0) {
            LcdPutNum2(5, 1, fields[TIME_HOUR]);
            LcdPutNum2(8, 1, fields[TIME_MINUTE]);
        } else if (fields[TIME_SELECTOR] != 0) {
            LcdPutString(8, 1, LCD_TEXT("  "));
            LcdPutNum2(5, 1, fields[TIME_HOUR]);
        } else {
            LcdPutString(5, 1, LCD_TEXT("  "));
            LcdPutNum2(8, 1, fields[TIME_MINUTE]);
        }
    } else if (*data == KEY_OK) {
        g_params[PARAM_HOUR] = fields[TIME_HOUR];
        g_params[PARAM_MINUTE] = fields[TIME_MINUTE];
        MenuBack();
    } else {
        EditTimeValue(*data, fields);
    }
}
