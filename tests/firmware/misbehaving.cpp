// A firmware that takes the process into its own hands, each key a way: ok
// never returns, plus exits with status 0, minus with 255, cancel aborts.
// None of it may decide how the runner ends: each is an error for its file.
// Host only: it calls the C library, as no board firmware may.
#include <stdlib.h>

#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static MenuNode s_node;

static void Show(MenuNode* node)
{
    (void)node;
    LcdPutString(0, 0, "misbehaving");
}

static void Event(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind != MENU_EVENT_KEY)
        return;
    switch (*data) {
    case KEY_OK:
        for (volatile uint32_t spin = 0;; spin = spin + 1) { } /* volatile: a loop with no effect may be dropped */
    case KEY_PLUS:
        exit(0);
    case KEY_MINUS:
        exit(255);
    case KEY_CANCEL:
        abort();
    default:
        break;
    }
}

void MenuSetup()
{
    MenuNodeInit(&s_node, Event, nullptr, 0);
    MenuNodeSetViews(&s_node, Show, nullptr, nullptr);
    MenuEnter(&s_node);
}
