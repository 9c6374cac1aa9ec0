// The engine guide's firmware (docs/engine.md quotes it): a heating
// thermostat with a list of settings, a set point edited with the bounded
// editor, a switch-off time edited with the time editor, and a help overlay.
// The set point keeps its edit across the error screen.
#include "lcd/lcd_text.h"
#include "menu/menu_edit.h"
#include "menu/menu_node.h"

enum : uint8_t { ITEM_COUNT = 2, SET_POINT_MAX = 30, SET_POINT_MIN = 5 };

/* The list's titles, kept in flash on an AVR (a plain table elsewhere). */
static const char kItems[ITEM_COUNT][11] LCD_FLASH = {"Set point", "Off at"};

static uint8_t s_setPoint = 20;       /* degrees C */
static uint8_t s_offAt[2] = {22, 30}; /* hour, minute */

static MenuNode s_listNode;
static MenuNode s_setPointNode;
static MenuNode s_offAtNode;
static MenuNode s_helpNode;

/* The list: one item on row 1, PLUS and MINUS wrap round, OK opens it. */
static void ListShow(MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, LCD_TEXT("Thermostat"));
    LcdPutChar(0, 1, '>');
    LcdPutString(2, 1, LcdFlashTextOf(kItems[node->scratch[0]]));
}

static void ListEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind != MENU_EVENT_KEY)
        return;
    uint8_t& item = node->scratch[0];
    if (*data == KEY_PLUS || *data == KEY_MINUS) {
        item = static_cast<uint8_t>(item == 0 ? 1 : 0); /* two items: either way is the other */
        ListShow(node);
    } else if (*data == KEY_OK) {
        MenuEnter(item == 0 ? &s_setPointNode : &s_offAtNode);
    } else if (*data == KEY_SWITCH) {
        MenuPush(&s_helpNode);
    } else {
        MenuBack(); /* CANCEL at the root: nothing happens */
    }
}

/* Drawn on entering and on coming back from the error screen alike. */
static void SetPointDraw(MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, LCD_TEXT("Set point:"));
    LcdPutNum2(6, 1, node->scratch[0]);
    LcdPutChar(8, 1, 'C');
}

/* Entering loads the stored value into the working copy. */
static void SetPointShow(MenuNode* node)
{
    node->scratch[0] = s_setPoint;
    SetPointDraw(node);
}

/* Coming back from the error screen keeps the working copy: the edit survives. */
static void SetPointReturn(MenuNode* node)
{
    SetPointDraw(node);
}

static void SetPointEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind == MENU_EVENT_BLINK) {
        if (*data != 0)
            LcdPutNum2(6, 1, node->scratch[0]);
        else
            LcdPutString(6, 1, LCD_TEXT("  "));
    } else if (*data == KEY_OK) {
        s_setPoint = node->scratch[0];
        MenuBack();
    } else {
        EditBoundedValue(*data, &node->scratch[0], SET_POINT_MAX, SET_POINT_MIN);
    }
}

/* The time editor's three bytes: hour, minute, and which one is selected. */
static void OffAtShow(MenuNode* node)
{
    node->scratch[TIME_HOUR] = s_offAt[0];
    node->scratch[TIME_MINUTE] = s_offAt[1];
    node->scratch[TIME_SELECTOR] = 0;
    LcdClear();
    LcdPutString(0, 0, LCD_TEXT("Off at:"));
    LcdPutNum2(5, 1, node->scratch[TIME_HOUR]);
    LcdPutChar(7, 1, ':');
    LcdPutNum2(8, 1, node->scratch[TIME_MINUTE]);
}

static void OffAtEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    uint8_t* const fields = node->scratch;
    const uint8_t col = fields[TIME_SELECTOR] == 0 ? 5 : 8;
    if (kind == MENU_EVENT_BLINK) {
        if (*data != 0)
            LcdPutNum2(col, 1, fields[fields[TIME_SELECTOR] == 0 ? TIME_HOUR : TIME_MINUTE]);
        else
            LcdPutString(col, 1, LCD_TEXT("  "));
        return;
    }
    if (*data == KEY_OK) {
        s_offAt[0] = fields[TIME_HOUR];
        s_offAt[1] = fields[TIME_MINUTE];
        MenuBack();
        return;
    }
    LcdPutNum2(col, 1, fields[fields[TIME_SELECTOR] == 0 ? TIME_HOUR : TIME_MINUTE]); /* leave no blank behind */
    EditTimeValue(*data, fields);
}

/* An overlay of the firmware's own: any key goes back to what it covers. */
static void HelpShow(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(0, 0, LCD_TEXT("+- pick  OK open"));
    LcdPutString(0, 1, LCD_TEXT("any key: back"));
}

static void HelpEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    (void)data;
    if (kind == MENU_EVENT_KEY)
        MenuReturn();
}

void MenuSetup()
{
    MenuNodeInit(&s_listNode, ListEvent, nullptr, 1);
    MenuNodeSetViews(&s_listNode, ListShow, nullptr, nullptr);
    MenuNodeInit(&s_setPointNode, SetPointEvent, &s_listNode, 1);
    MenuNodeSetViews(&s_setPointNode, SetPointShow, nullptr, SetPointReturn);
    MenuNodeInit(&s_offAtNode, OffAtEvent, &s_listNode, TIME_FIELDS);
    MenuNodeSetViews(&s_offAtNode, OffAtShow, nullptr, nullptr);
    MenuNodeInit(&s_helpNode, HelpEvent, nullptr, 0); /* MenuPush sets its parent */
    MenuNodeSetViews(&s_helpNode, HelpShow, nullptr, nullptr);
    /* The engine's error screen: without these two lines an editor at a
       bound shows nothing at all. */
    MenuNodeInit(&g_errorNode, ErrorEvent, nullptr, 1);
    MenuNodeSetViews(&g_errorNode, ErrorShow, nullptr, nullptr);
    MenuEnter(&s_listNode);
}
