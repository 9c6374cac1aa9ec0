// A firmware for the module look: two custom glyphs and a row of ROM codes
// that tell the two ROMs apart; ok redefines glyph 1 in place, leaving its
// cells as they are, so only the module's CGRAM changes what they show.
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static MenuNode s_node;

static const uint8_t s_check[8] = {0x15, 0x0A, 0x15, 0x0A, 0x15, 0x0A, 0x15, 0x0A};
static const uint8_t s_frame[8] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00};
static const uint8_t s_dot[8] = {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};

static void Show(MenuNode* node)
{
    (void)node;
    static const uint8_t codes[8] = {0, 1, 'A', 'H', 0xFF, 0x5C, 0x7E, 0xDF};
    for (uint8_t i = 0; i < 8; ++i)
        LcdPutChar(i, 0, codes[i]);
    LcdPutString(0, 1, "glyphs");
}

static void Event(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind == MENU_EVENT_KEY && *data == KEY_OK)
        LcdDefineChar(1, s_dot);
}

void MenuSetup()
{
    LcdDefineChar(0, s_check);
    LcdDefineChar(1, s_frame);
    MenuNodeInit(&s_node, Event, nullptr, 0);
    MenuNodeSetViews(&s_node, Show, nullptr, nullptr);
    MenuEnter(&s_node);
}
