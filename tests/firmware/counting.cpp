// A firmware whose own globals change as it runs: it counts its set-ups and
// the keys it was given in statics and shows both. From power-on every
// scenario file must see one set-up and no key, whatever ran before it.
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static uint8_t s_setups;
static uint8_t s_keys;
static MenuNode s_countNode;

static void CountShow(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(0, 0, "setups");
    LcdPutNum2(7, 0, s_setups);
    LcdPutString(0, 1, "keys");
    LcdPutNum2(7, 1, s_keys);
}

static void CountEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)data;
    if (kind == MENU_EVENT_KEY) {
        ++s_keys;
        CountShow(node);
    }
}

void MenuSetup()
{
    ++s_setups;
    MenuNodeInit(&s_countNode, CountEvent, nullptr, 0);
    MenuNodeSetViews(&s_countNode, CountShow, nullptr, nullptr);
    MenuEnter(&s_countNode);
}
