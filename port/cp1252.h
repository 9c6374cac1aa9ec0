// Unicode for the codes 0x80-0x9F of Windows-1252, the code page in which
// the desktop hosts' classic look draws a cell's byte with a font; 0 where
// the code page has no character. 0xA0-0xFF are Latin-1 and map to
// themselves. The window's panel area reads it, and the page gets a copy
// generated from it (web/page_tables.cpp). Includes only <stdint.h>.
#ifndef BRELLIX_PORT_CP1252_H
#define BRELLIX_PORT_CP1252_H

#include <stdint.h>

/** CP1252_HIGH[code - 0x80] for code 0x80-0x9F. */
inline constexpr uint16_t CP1252_HIGH[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

#endif
