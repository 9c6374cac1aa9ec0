// The smallest host (docs/engine.md quotes it): power a firmware on, hand it
// keys and blink ticks, and print the panel. Every real host does these
// same steps; the window, the runner and the boards add only their own I/O.
#include <stdio.h>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"

static unsigned s_drawn; /* cells drawn, for this host's own use */

static void CountCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch)
{
    (void)panel;
    (void)col;
    (void)row;
    (void)ch;
    ++s_drawn;
}

static LcdPanel s_panel = {{}, CountCell};

/* Every host says what becomes of LcdDefineChar's glyphs; this one prints text only. */
void LcdPanelDefineChar(LcdPanel* panel, uint8_t code, const uint8_t rows[8])
{
    (void)panel;
    (void)code;
    (void)rows;
}

int main()
{
    MenuEngineReset();        /* the power-on state, should this host start twice */
    s_panel.FillLcdText(' '); /* the module's blank display */
    g_pLcdDlg = &s_panel;     /* where the text primitives write */
    MenuSetup();              /* the firmware prepares its nodes and enters its start screen */

    const uint8_t keys[] = {KEY_OK, KEY_PLUS, KEY_PLUS};
    for (uint8_t key : keys)
        MenuDispatch(MENU_EVENT_KEY, &key);
    const uint8_t on = 1; /* blink ticks alternate 0 (off) and 1 (on), every 300 ms */
    MenuDispatch(MENU_EVENT_BLINK, &on);

    const char* text = reinterpret_cast<const char*>(s_panel.m_lcdText); /* row 0, then row 1 */
    printf("|%.16s|\n|%.16s|\n", text, text + LCD_COLS);
    printf("%u cells drawn\n", s_drawn);
    return 0;
}
