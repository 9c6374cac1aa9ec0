// A firmware that takes the process into its own hands, each key a way: ok
// never returns, plus exits with status 0, minus with 255, cancel aborts,
// switch ends the process at once (_exit, no exit handlers) with status 0.
// None of it may decide how the runner ends: each is an error for its file.
// For the host only: it calls the C library, which no board firmware may.
#if __has_include(<stdlib.h>)
#include <stdlib.h>
#include <unistd.h>
#else /* its web page, built with no C library: there these keys do nothing */
static void exit(int)
{ }
static void _exit(int)
{ }
static void abort()
{ }
#endif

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
        break;
    case KEY_MINUS:
        exit(255);
        break;
    case KEY_CANCEL:
        abort();
        break;
    case KEY_SWITCH:
        _exit(0);
        break;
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
