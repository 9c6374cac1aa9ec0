// A greenhouse fan controller: a home screen with the fan's mode and the
// temperature it switches on at, a screen that picks the mode from a list,
// and a screen that edits the temperature. Both settings are kept when their
// screen is left; the home screen shows them. An edit is kept across the
// error screen too.
#include "lcd/lcd_text.h"
#include "menu/menu_edit.h"
#include "menu/menu_node.h"

enum : uint8_t { MODE_COUNT = 3, TEMP_MAX = 40, TEMP_MIN = 15 };

static const char* const kModes[MODE_COUNT] = {"off ", "auto", "on  "};
static uint8_t s_mode = 1;  /* auto */
static uint8_t s_temp = 28; /* degrees C */

static MenuNode s_homeNode;
static MenuNode s_modeNode;
static MenuNode s_tempNode;

static void HomeShow(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(0, 0, "Fan ");
    LcdPutString(4, 0, kModes[s_mode]);
    LcdPutString(0, 1, "on at ");
    LcdPutNum2(6, 1, s_temp);
    LcdPutChar(8, 1, 'C');
}

/* OK picks the mode, SWITCH edits the temperature. */
static void HomeEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind != MENU_EVENT_KEY)
        return;
    if (*data == KEY_OK)
        MenuEnter(&s_modeNode);
    else if (*data == KEY_SWITCH)
        MenuEnter(&s_tempNode);
}

static void ModeShow(MenuNode* node)
{
    node->scratch[0] = s_mode;
    LcdClear();
    LcdPutString(0, 0, "Mode:");
    LcdPutString(6, 1, kModes[node->scratch[0]]);
}

/* A list that wraps round; OK stores the choice, CANCEL drops it. */
static void ModeEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind != MENU_EVENT_KEY)
        return;
    uint8_t& choice = node->scratch[0];
    if (*data == KEY_PLUS)
        choice = static_cast<uint8_t>(choice + 1 == MODE_COUNT ? 0 : choice + 1);
    else if (*data == KEY_MINUS)
        choice = static_cast<uint8_t>(choice == 0 ? MODE_COUNT - 1 : choice - 1);
    else if (*data == KEY_OK)
        s_mode = choice;
    if (*data == KEY_OK || *data == KEY_CANCEL)
        MenuBack();
    else
        LcdPutString(6, 1, kModes[choice]);
}

static void TempDraw(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(0, 0, "Fan on at:");
    LcdPutChar(8, 1, 'C');
}

/* Entering loads the stored temperature into the working copy. */
static void TempShow(MenuNode* node)
{
    node->scratch[0] = s_temp;
    TempDraw(node);
}

/* Back from the error screen the working copy stays: the edit survives.
   (Without an onReturn the engine would run TempShow and reload it.) */
static void TempReturn(MenuNode* node)
{
    TempDraw(node);
}

/* The number blinks; PLUS and MINUS step it within 15-40 C. */
static void TempEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind == MENU_EVENT_BLINK) {
        if (*data != 0)
            LcdPutNum2(6, 1, node->scratch[0]);
        else
            LcdPutString(6, 1, "  ");
    } else if (*data == KEY_OK) {
        s_temp = node->scratch[0];
        MenuBack();
    } else {
        EditBoundedValue(*data, &node->scratch[0], TEMP_MAX, TEMP_MIN);
    }
}

void MenuSetup()
{
    MenuNodeInit(&s_homeNode, HomeEvent, nullptr, 0);
    MenuNodeSetViews(&s_homeNode, HomeShow, nullptr, nullptr);
    MenuNodeInit(&s_modeNode, ModeEvent, &s_homeNode, 1);
    MenuNodeSetViews(&s_modeNode, ModeShow, nullptr, nullptr);
    MenuNodeInit(&s_tempNode, TempEvent, &s_homeNode, 1);
    MenuNodeSetViews(&s_tempNode, TempShow, nullptr, TempReturn);
    /* The engine's error screen, pushed when a bound would be crossed. */
    MenuNodeInit(&g_errorNode, ErrorEvent, nullptr, 1);
    MenuNodeSetViews(&g_errorNode, ErrorShow, nullptr, nullptr);
    MenuEnter(&s_homeNode);
}
