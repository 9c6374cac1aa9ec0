// The second file holding the literal "Shared text".
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

void ShowSharedTop();

static MenuNode s_sharedNode;

static void SharedShow(MenuNode* node)
{
    (void)node;
    ShowSharedTop();
    LcdPutString(0, 1, "Shared text");
}

void MenuSetup()
{
    MenuNodeInit(&s_sharedNode, nullptr, nullptr, 0);
    MenuNodeSetViews(&s_sharedNode, SharedShow, nullptr, nullptr);
    MenuEnter(&s_sharedNode);
}
