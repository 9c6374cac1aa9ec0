// page_tables <output.json>: the page's copy of what the C++ side keeps
// once, as one JSON object that web/make_page.cmake puts in the page: the
// keys' names and codes in the pad's order (port/key_names.h), Unicode for
// the classic look's codes 0x80-0x9F (port/cp1252.h) and the module look's
// geometry (module/lcd_look.h), from which the page works out the size of
// its glass. A program for the build machine, run by brellix_add_web_page;
// the compiler reads the tables, so no copy can drift from them.
#include <stdio.h>

#include <string>

#include "module/lcd_controller.h"
#include "module/lcd_look.h"
#include "port/cp1252.h"
#include "port/key_names.h"

/* The page's sum for the glass: a margin on each side of the cells. */
static_assert(LCD_LOOK_WIDTH == 2 * LCD_LOOK_MARGIN + (LCD_MODULE_COLS - 1) * LCD_LOOK_CELL_STEP_X + LCD_LOOK_CELL_WIDTH
        && LCD_LOOK_HEIGHT == 2 * LCD_LOOK_MARGIN + (LCD_MODULE_ROWS - 1) * LCD_LOOK_CELL_STEP_Y + LCD_LOOK_CELL_HEIGHT,
    "the page adds up the glass as the module look draws it");

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: page_tables <output.json>\n", stderr);
        return 2;
    }
    /* Written aside and renamed: a failed run leaves no half a table behind. */
    const std::string temporary = std::string(argv[1]) + ".tmp";
    FILE* out = fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        perror(temporary.c_str());
        return 1;
    }
    const char* separator = "";
    fputs("{\"keys\": [", out);
    for (const PadKey& key : PAD_KEYS) {
        fprintf(out, "%s{\"name\": \"%s\", \"code\": %u}", separator, key.name, unsigned{key.code});
        separator = ", ";
    }
    separator = "";
    fputs("],\n\"cp1252High\": [", out);
    for (uint16_t unicode : CP1252_HIGH) {
        fprintf(out, "%s%u", separator, unsigned{unicode});
        separator = ", ";
    }
    fprintf(out,
        "],\n\"glass\": {\"columns\": %u, \"rows\": %u, \"margin\": %u, \"cellStepX\": %u, \"cellStepY\": %u, "
        "\"cellWidth\": %u, \"cellHeight\": %u}}\n",
        unsigned{LCD_MODULE_COLS}, unsigned{LCD_MODULE_ROWS}, unsigned{LCD_LOOK_MARGIN}, unsigned{LCD_LOOK_CELL_STEP_X},
        unsigned{LCD_LOOK_CELL_STEP_Y}, unsigned{LCD_LOOK_CELL_WIDTH}, unsigned{LCD_LOOK_CELL_HEIGHT});
    if (fclose(out) != 0 || rename(temporary.c_str(), argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
