// Value editors and the error screen.
#include "menu_edit.h"

#include "lcd/lcd_text.h"

MenuNode g_errorNode;

static void RaiseError(uint8_t code)
{
#if BRELLIX_POOL_AUDIT
    if (!MenuNodePrepared(&g_errorNode))
        MenuReportMistake(MENU_MISTAKE_NO_ERROR_NODE, g_currentNode);
#endif
    if (g_errorNode.scratch == nullptr)
        return; /* never prepared, or the pool could not serve it */
    g_errorNode.scratch[0] = code;
    MenuPush(&g_errorNode);
}

void EditBoundedValue(uint8_t key, uint8_t* value, uint8_t max, uint8_t min)
{
    switch (key) {
    case KEY_CANCEL:
        MenuBack();
        break;
    case KEY_PLUS:
        if (*value < max)
            ++*value;
        else
            RaiseError(ERR_ABOVE_MAX);
        break;
    case KEY_MINUS:
        if (*value > min)
            --*value;
        else
            RaiseError(ERR_BELOW_MIN);
        break;
    default:
        break;
    }
}

void EditTimeValue(uint8_t key, uint8_t* fields)
{
    uint8_t* const field = fields[TIME_SELECTOR] == 0 ? &fields[TIME_HOUR] : &fields[TIME_MINUTE];
    const uint8_t limit = fields[TIME_SELECTOR] == 0 ? 23 : 59;
    /* A chain of ifs, not a switch: on a Cortex-M0+ the switch becomes a
       jump table that pulls a dispatch helper from libgcc. */
    if (key == KEY_CANCEL)
        MenuBack();
    else if (key == KEY_PLUS && *field < limit)
        ++*field;
    else if (key == KEY_MINUS && *field != 0)
        --*field;
    else if (key == KEY_SWITCH)
        fields[TIME_SELECTOR] = fields[TIME_SELECTOR] == 0 ? 1 : 0;
}

void ErrorShow(MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, LCD_TEXT("Error:"));
    LcdPutNum2(6, 0, node->scratch[0]);
}

void ErrorEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    (void)data;
    if (kind == MENU_EVENT_KEY)
        MenuReturn();
}
