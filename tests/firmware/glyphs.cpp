// A firmware that draws with custom characters: the guide's bar graph (its
// glyphs from a flash table), one glyph from LCD_GLYPH and one from RAM
// rows with a code past 7. It must build and replay on every host and board.
#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

void BarGraphSetup();
void BarGraphPut(uint8_t row, uint8_t fifths);

static uint8_t s_fifths = 7;
static MenuNode s_barNode;

static void BarShow(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(0, 0, "bar");
    LcdPutNum2(4, 0, s_fifths);
    LcdPutChar(14, 0, 5);
    LcdPutChar(15, 0, 6);
    BarGraphPut(1, s_fifths);
}

static void BarEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind != MENU_EVENT_KEY)
        return;
    if (*data == KEY_PLUS && s_fifths < 80)
        ++s_fifths;
    else if (*data == KEY_MINUS && s_fifths > 0)
        --s_fifths;
    BarShow(node);
}

void MenuSetup()
{
    BarGraphSetup();
    LcdDefineChar(5, LCD_GLYPH(0x04, 0x0E, 0x1F, 0x04, 0x04, 0x04, 0x04, 0x00)); /* an up arrow */
    const uint8_t down[8] = {0x04, 0x04, 0x04, 0x04, 0x1F, 0x0E, 0x04, 0xE0};
    LcdDefineChar(6 + 8, down); /* code 14 folds to 6; the top bits of a row are dropped */
    MenuNodeInit(&s_barNode, BarEvent, nullptr, 0);
    MenuNodeSetViews(&s_barNode, BarShow, nullptr, nullptr);
    MenuEnter(&s_barNode);
}
