// A firmware with the two mistakes the device hides: its editor meets a
// bound with g_errorNode never prepared, and OK enters a node it never
// prepared. CANCEL at the root is MenuBack with nowhere to go, which the
// design defines: it must stay silent. Built with FORGET_START, the set-up
// itself enters the unprepared node, so the window warns with no key.
#include "lcd/lcd_text.h"
#include "menu/menu_edit.h"
#include "menu/menu_node.h"

static MenuNode s_homeNode;
static MenuNode s_forgottenNode; /* never given to MenuNodeInit */

static void HomeShow(MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, "value");
    LcdPutNum2(6, 0, node->scratch[0]);
}

static void HomeEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind != MENU_EVENT_KEY)
        return;
    if (*data == KEY_OK) {
        MenuEnter(&s_forgottenNode);
        return;
    }
    EditBoundedValue(*data, &node->scratch[0], 1, 0);
    LcdPutNum2(6, 0, node->scratch[0]);
}

void MenuSetup()
{
    MenuNodeInit(&s_homeNode, HomeEvent, nullptr, 1);
    MenuNodeSetViews(&s_homeNode, HomeShow, nullptr, nullptr);
#if defined(FORGET_START)
    MenuEnter(&s_forgottenNode);
#else
    MenuEnter(&s_homeNode);
#endif
}
