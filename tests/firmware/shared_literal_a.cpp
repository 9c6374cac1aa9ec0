// With shared_literal_b.cpp: one string literal in two files, which the
// linker keeps once.
#include "lcd/lcd_text.h"

void ShowSharedTop()
{
    LcdPutString(0, 0, "Shared text");
}
