// A firmware with a fault: KEY_OK makes it stop dead, as a wild pointer
// would. The runner must say which file's device stopped and go on with the
// next file.
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static MenuNode s_faultyNode;

static void FaultyShow(MenuNode* node)
{
    (void)node;
    LcdPutString(0, 0, "ok stops me");
}

static void FaultyEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind == MENU_EVENT_KEY && *data == KEY_OK)
        __builtin_trap();
}

void MenuSetup()
{
    MenuNodeInit(&s_faultyNode, FaultyEvent, nullptr, 0);
    MenuNodeSetViews(&s_faultyNode, FaultyShow, nullptr, nullptr);
    MenuEnter(&s_faultyNode);
}
