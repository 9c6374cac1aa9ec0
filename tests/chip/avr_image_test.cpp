// The ELF reader on small ELF files made here field by field: each segment
// lands at its load address in flash or EEPROM, RAM and the fuses take
// nothing, .mmcu gives only the chip's name and clock, and every file the
// chip cannot be flashed with, or whose headers point outside it, is
// refused with what is wrong.
#include "chip/avr_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Segment {
    uint32_t paddr;
    std::string bytes;
    uint32_t vaddr = paddr;
    uint32_t memSize = static_cast<uint32_t>(bytes.size());
    uint32_t type = 1; /* PT_LOAD */
};

struct Section {
    std::string name;
    std::string bytes;
    uint32_t type = 1; /* PROGBITS */
};

void Put(std::string& elf, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        elf[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

/* An ELF for AVR: header, program headers, the segments' bytes, the
   sections' bytes, their names, then the section headers (a null one
   first, the names last). */
std::string Elf(const std::vector<Segment>& segments, const std::vector<Section>& sections = {})
{
    std::string elf(52, '\0');
    const char ident[] = {0x7f, 'E', 'L', 'F', 1 /* 32-bit */, 1 /* little-endian */, 1 /* version */};
    elf.replace(0, sizeof ident, ident, sizeof ident);
    Put(elf, 16, 2, 2);  /* ET_EXEC */
    Put(elf, 18, 83, 2); /* EM_AVR */
    Put(elf, 28, 52, 4);
    Put(elf, 42, 32, 2);
    Put(elf, 44, static_cast<uint32_t>(segments.size()), 2);
    elf.resize(52 + 32 * segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        const size_t at = 52 + 32 * i;
        Put(elf, at, segments[i].type, 4);
        Put(elf, at + 4, static_cast<uint32_t>(elf.size()), 4);
        Put(elf, at + 8, segments[i].vaddr, 4);
        Put(elf, at + 12, segments[i].paddr, 4);
        Put(elf, at + 16, static_cast<uint32_t>(segments[i].bytes.size()), 4);
        Put(elf, at + 20, segments[i].memSize, 4);
        elf += segments[i].bytes;
    }
    if (sections.empty())
        return elf;
    std::vector<Section> all = sections;
    all.push_back({".shstrtab", "", 3 /* STRTAB */});
    std::string names(1, '\0');
    std::vector<uint32_t> nameAt;
    for (const Section& section : all) {
        nameAt.push_back(static_cast<uint32_t>(names.size()));
        names += section.name + '\0';
    }
    all.back().bytes = names;
    std::vector<uint32_t> offsets;
    for (const Section& section : all) {
        offsets.push_back(static_cast<uint32_t>(elf.size()));
        elf += section.bytes;
    }
    const size_t table = elf.size();
    Put(elf, 32, static_cast<uint32_t>(table), 4);
    Put(elf, 46, 40, 2);
    Put(elf, 48, static_cast<uint32_t>(all.size() + 1), 2);
    Put(elf, 50, static_cast<uint32_t>(all.size()), 2);
    elf.resize(table + 40 * (all.size() + 1));
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t at = table + 40 * (i + 1);
        Put(elf, at, nameAt[i], 4);
        Put(elf, at + 4, all[i].type, 4);
        Put(elf, at + 16, offsets[i], 4);
        Put(elf, at + 20, static_cast<uint32_t>(all[i].bytes.size()), 4);
    }
    return elf;
}

struct Read {
    bool ok;
    AvrImage image;
    std::string error;
};

Read ReadOf(const std::string& elf)
{
    Read read{};
    read.ok = ReadAvrImage(
        reinterpret_cast<const uint8_t*>(elf.data()), elf.size(), AVR_ATMEGA328P, read.image, read.error);
    return read;
}

std::string Bytes(const std::vector<uint8_t>& memory)
{
    return std::string(memory.begin(), memory.end());
}

/* A .mmcu section as avr_mcu_section.h's AVR_MCU lays it out: the name
   padded to 64 bytes, the clock in 4, the closing tag. */
std::string Mmcu(const std::string& name, uint32_t hz)
{
    std::string mmcu = std::string("\x01\x40", 2) + name + std::string(64 - name.size(), '\0');
    mmcu += std::string("\x02\x04", 2);
    for (int i = 0; i < 4; ++i)
        mmcu += static_cast<char>(hz >> (8 * i));
    return mmcu + std::string(2, '\0');
}

} // namespace

TEST(AvrImage, SegmentsLandAtTheirLoadAddresses)
{
    const Read read = ReadOf(Elf({
        {0x0000, std::string("\x0c\x94\x34\x00", 4)},              /* .text */
        {0x0008, "data", 0x800100},                                /* .data's load image after it, RAM its home */
        {0x800104, "", 0x800104, 10},                              /* .bss: nothing to write */
        {0x7000, "boot"},                                          /* a bootloader's section of its own */
        {0x810002, "ee"},                                          /* .eeprom */
        {0x820000, std::string("\xff\xde\xfd", 3)},                /* fuses */
        {0x840000, std::string("\x1e\x95\x0f", 3)},                /* signature */
        {0x0100, std::string(4, 'x'), 0x0100, 4, 4 /* PT_NOTE */}, /* no PT_LOAD: not written */
    }));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.image.flash.size(), 0x7004u);
    EXPECT_EQ(Bytes(read.image.flash).substr(0, 12), std::string("\x0c\x94\x34\x00\xff\xff\xff\xff", 8) + "data");
    EXPECT_EQ(read.image.flash[0x100], 0xFF);
    EXPECT_EQ(Bytes(read.image.flash).substr(0x7000), "boot");
    EXPECT_EQ(Bytes(read.image.eeprom),
        "\xff\xff"
        "ee");
    EXPECT_EQ(read.image.dataSize, 4u);
    EXPECT_EQ(read.image.bssSize, 10u);
    EXPECT_EQ(read.image.mmcuName, "");
    EXPECT_EQ(read.image.mmcuHz, 0u);
}

TEST(AvrImage, MmcuGivesTheChipsNameAndClockOnly)
{
    const std::string vcd = std::string("\x0c\x40", 2) + "trace.vcd" + std::string(55, '\0');
    struct Case {
        std::string section;
        const char* name;
        uint32_t hz;
    };
    const Case cases[] = {
        {Mmcu("atmega328p", 16000000), "atmega328p", 16000000},
        {vcd + Mmcu("atmega88", 8000000) + vcd, "atmega88", 8000000},
        {Mmcu("atmega328p", 16000000).substr(0, 70), "atmega328p", 0}, /* the clock's tag cut short */
        {std::string("\x01\x02", 2) + "m", "", 0},                     /* a tag past the section's end */
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const Read read = ReadOf(Elf({{0, "prog"}}, {{".text", "prog"}, {".mmcu", c.section}}));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.image.mmcuName, c.name);
        EXPECT_EQ(read.image.mmcuHz, c.hz);
        EXPECT_EQ(Bytes(read.image.flash), "prog"); /* .mmcu outside any segment is not flashed */
    }
}

TEST(AvrImage, WhatCannotBeFlashedIsRefusedNamingTheSegment)
{
    struct Case {
        std::vector<Segment> segments;
        const char* says;
    };
    const Case cases[] = {
        {{{0, std::string(32768, 'p')}, {32768, "d"}},
            "its program needs 32769 bytes of flash; the ATmega328P has 32768: segment 1 (0x8000, 1 bytes) does not "
            "fit"},
        {{{0, "p"}, {0x10000, "boot"}},
            "its program needs 65540 bytes of flash; the ATmega328P has 32768: segment 1 (0x10000, 4 bytes) does not "
            "fit"},
        {{{0x7ffff0, std::string(32, 'p')}},
            "its program needs 8388624 bytes of flash; the ATmega328P has 32768: segment 0 (0x7ffff0, 32 bytes) does "
            "not fit"},
        {{{0, "p"}, {0xfffffff0, "text"}},
            "segment 1 (0xfffffff0, 4 bytes) is at an address where the ATmega328P has no memory"},
        {{{0, "p"}, {0x850000, "user"}},
            "segment 1 (0x850000, 4 bytes) is at an address where the ATmega328P has no "
            "memory"},
        {{{0, "p"}, {0x800100, "data"}}, "segment 1 (0x800100, 4 bytes) is for RAM, which no programmer writes"},
        {{{0, "p"}, {0x810000, std::string(1025, 'e')}},
            "segment 1 (0x810000, 1025 bytes) does not fit the ATmega328P's 1024 bytes of EEPROM"},
        {{{0x810000, "e"}}, "holds no program for the flash"},
        {{{0, ""}, {0x800100, "", 0x800100, 8}}, "holds no program for the flash"},
    };
    for (const Case& c : cases) {
        const Read read = ReadOf(Elf(c.segments));
        EXPECT_FALSE(read.ok) << c.says;
        EXPECT_EQ(read.error.substr(0, std::strlen(c.says)), c.says);
        EXPECT_TRUE(read.image.flash.empty());
    }
}

TEST(AvrImage, DamagedHeadersAreRefusedBeforeAnythingIsRead)
{
    const std::string good = Elf({{0, "prog"}}, {{".text", "prog"}});
    const size_t table = good.size() - 3 * 40; /* null, .text, .shstrtab */
    struct Case {
        size_t at;
        uint32_t value;
        int width;
        const char* says;
    };
    const Case cases[] = {
        {4, 2, 1, "not a 32-bit ELF file"},
        {5, 2, 1, "an ELF file, but not for AVR"},
        {18, 62, 2, "an ELF file, but not for AVR (machine 62)"},
        {16, 1, 2, "an object file, not a linked firmware"},
        {44, 0, 2, "cut short or damaged: its program headers are missing"},
        {42, 16, 2, "cut short or damaged: its program headers are missing"},
        {28, 0xfffffff0, 4, "cut short or damaged: its program headers are missing"},
        {52 + 4, 0xfffffffe, 4, "cut short or damaged: segment 0 (0x0, 4 bytes) runs past the end of the file"},
        {52 + 16, 0x7fffffff, 4, "cut short or damaged: segment 0 (0x0, 2147483647 bytes) runs past the end"},
        {32, 0xffffff00, 4, "cut short or damaged: its section headers run past the end of the file"},
        {46, 20, 2, "damaged: its section headers are 20 bytes each, not 40"},
        {50, 3, 2, "damaged: its header puts the section names in section 3, and it has 3 sections"},
        {50, 0xffff, 2, "damaged: its header puts the section names in section 65535"},
        {table + 2 * 40 + 20, 0xffffffff, 4, "cut short or damaged: its section names run past the end of the file"},
        {table + 40 + 20, static_cast<uint32_t>(good.size()), 4,
            "cut short or damaged: section 1 (.text) runs past the end of the file"},
        {table + 40, 9999, 4, "damaged: the name of section 1 lies outside its section names"},
    };
    for (const Case& c : cases) {
        std::string elf = good;
        Put(elf, c.at, c.value, c.width);
        const Read read = ReadOf(elf);
        EXPECT_FALSE(read.ok) << c.says;
        EXPECT_EQ(read.error.substr(0, std::strlen(c.says)), c.says);
    }
    /* A name goes into the message as one printable line. */
    std::string named = Elf({{0, "prog"}}, {{"bad\nname\x80" + std::string(60, 'x'), "prog"}});
    Put(named, named.size() - 2 * 40 + 20, static_cast<uint32_t>(named.size()), 4);
    EXPECT_EQ(ReadOf(named).error,
        "cut short or damaged: section 1 (bad?name?" + std::string(31, 'x') + "...) runs past the end of the file");
    /* A NOBITS section takes no bytes of the file, wherever it says they are. */
    std::string nobits = good;
    Put(nobits, table + 40 + 4, 8, 4);
    Put(nobits, table + 40 + 20, 0xffffffff, 4);
    EXPECT_TRUE(ReadOf(nobits).ok);
    /* No section headers at all, as a strip leaves a file. */
    std::string stripped = good;
    Put(stripped, 48, 0, 2);
    EXPECT_TRUE(ReadOf(stripped).ok);
}

TEST(AvrImage, ShortFilesAreNoElf)
{
    const std::string good = Elf({{0, "prog"}});
    for (const size_t size : {size_t{0}, size_t{4}, size_t{19}}) {
        const Read read = ReadOf(good.substr(0, size));
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error.substr(0, 14), "not an ELF fil");
    }
    for (const size_t size : {size_t{20}, size_t{51}}) {
        const Read read = ReadOf(good.substr(0, size));
        EXPECT_EQ(read.error, "not a 32-bit ELF file, as AVR firmwares are") << size;
    }
    const Read cut = ReadOf(good.substr(0, good.size() - 1));
    EXPECT_EQ(cut.error, "cut short or damaged: segment 0 (0x0, 4 bytes) runs past the end of the file");
}
