// A firmware that asks its 8-byte pool for more than it has: 4, 4, then 2
// bytes. The third node gets nothing and stays inert, as on the device;
// the hosts say so on stderr.
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static MenuNode s_nodes[3];

static void HogShow(MenuNode* node)
{
    LcdClear();
    LcdPutString(0, 0, node->scratch == nullptr ? "no scratch" : "scratch");
}

static void HogEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind == MENU_EVENT_KEY && *data == KEY_OK)
        MenuEnter(&s_nodes[2]); /* the refused node: no views, so nothing is drawn */
}

void MenuSetup()
{
    const uint8_t asks[3] = {4, 4, 2};
    for (uint8_t i = 0; i < 3; ++i) {
        MenuNodeInit(&s_nodes[i], HogEvent, nullptr, asks[i]);
        MenuNodeSetViews(&s_nodes[i], HogShow, nullptr, nullptr);
    }
    MenuEnter(&s_nodes[0]);
}
