// Reading an AVR ELF: its header, its program headers (what is loaded, and
// where) and its section headers (only to find .mmcu, and to refuse a table
// that points outside the file). Every offset is checked against the file's
// size before it is read; sums are 64-bit, so no crafted field wraps.
#include "chip/avr_image.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t ELF_MACHINE_AVR = 83;
constexpr uint16_t ELF_TYPE_EXEC = 2;
constexpr uint32_t ELF_HEADER_SIZE = 52;
constexpr uint32_t SEGMENT_HEADER_SIZE = 32;
constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t SEGMENT_LOAD = 1;
constexpr uint32_t SECTION_NULL = 0;
constexpr uint32_t SECTION_NOBITS = 8;

/* Where the GNU toolchain puts the AVR's memories in one address space. */
constexpr uint64_t RAM_BASE = 0x800000;
constexpr uint64_t EEPROM_BASE = 0x810000;
constexpr uint64_t FUSE_BASE = 0x820000;     /* then the lock bits at 0x830000 ... */
constexpr uint64_t SIGNATURE_END = 0x850000; /* ... and the signature at 0x840000 */

/* The tags of a .mmcu section (libsimavr's avr_mcu_section.h): tag, length,
   value, one after the other. Only the chip's name and clock are read. */
constexpr uint8_t MMCU_TAG_NAME = 1;
constexpr uint8_t MMCU_TAG_FREQUENCY = 2;

class ElfReader {
public:
    ElfReader(const uint8_t* bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    { }

    uint32_t Little(uint64_t at, unsigned width) const
    {
        uint32_t value = 0;
        for (unsigned i = width; i-- > 0;)
            value = value << 8 | m_bytes[at + i];
        return value;
    }
    /* Whether [at, at + length) lies inside the file. */
    bool Holds(uint64_t at, uint64_t length) const { return at <= m_size && length <= m_size - at; }
    const uint8_t* At(uint64_t at) const { return m_bytes + at; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

struct Segment {
    uint32_t type, offset, vaddr, paddr, fileSize, memSize;
};

Segment SegmentAt(const ElfReader& elf, uint64_t at)
{
    return {elf.Little(at, 4), elf.Little(at + 4, 4), elf.Little(at + 8, 4), elf.Little(at + 12, 4),
        elf.Little(at + 16, 4), elf.Little(at + 20, 4)};
}

std::string Hex(uint64_t value)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), DIGITS[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

std::string SegmentName(uint64_t index, const Segment& segment)
{
    return "segment " + std::to_string(index) + " (" + Hex(segment.paddr) + ", " + std::to_string(segment.fileSize)
        + " bytes)";
}

/* The section table, when there is one: in the file, its names in a
   section of their own, each section's bytes in the file. Finds .mmcu. */
class Sections {
public:
    explicit Sections(const ElfReader& elf)
        : m_elf(elf)
    { }

    std::string Fault()
    {
        const uint64_t table = m_elf.Little(32, 4), entrySize = m_elf.Little(46, 2);
        m_count = m_elf.Little(48, 2);
        const uint32_t names = m_elf.Little(50, 2);
        if (m_count == 0)
            return {}; /* none, as after a strip of the section headers */
        if (entrySize < SECTION_HEADER_SIZE)
            return "damaged: its section headers are " + std::to_string(entrySize) + " bytes each, not "
                + std::to_string(SECTION_HEADER_SIZE);
        if (!m_elf.Holds(table, m_count * entrySize))
            return "cut short or damaged: its section headers run past the end of the file";
        m_table = table;
        m_entrySize = entrySize;
        if (names >= m_count)
            return "damaged: its header puts the section names in section " + std::to_string(names) + ", and it has "
                + std::to_string(m_count) + " sections";
        if (names != 0) {
            /* whatever type the table claims: its bytes are read */
            const uint64_t at = m_elf.Little(Header(names) + 16, 4), size = m_elf.Little(Header(names) + 20, 4);
            if (!m_elf.Holds(at, size))
                return "cut short or damaged: its section names run past the end of the file";
            m_names = at;
            m_namesSize = size;
        }
        for (uint64_t i = 1; i < m_count; ++i) {
            if (names != 0 && !NameInTable(i))
                return "damaged: the name of section " + std::to_string(i) + " lies outside its section names";
            if (!InFile(i))
                return "cut short or damaged: section " + std::to_string(i) + " (" + Shown(i)
                    + ") runs past the end of the file";
        }
        return {};
    }

    /* The bytes of the section named name (size 0 when there is none). */
    const uint8_t* Find(const char* name, uint64_t& size) const
    {
        size = 0;
        if (m_namesSize == 0)
            return nullptr;
        for (uint64_t i = 1; i < m_count; ++i) {
            const uint32_t type = m_elf.Little(Header(i) + 4, 4);
            if (type != SECTION_NULL && type != SECTION_NOBITS && Name(i) == name) {
                size = m_elf.Little(Header(i) + 20, 4);
                return m_elf.At(m_elf.Little(Header(i) + 16, 4));
            }
        }
        return nullptr;
    }

private:
    uint64_t Header(uint64_t index) const { return m_table + index * m_entrySize; }

    bool InFile(uint64_t index) const
    {
        const uint32_t type = m_elf.Little(Header(index) + 4, 4);
        return type == SECTION_NULL || type == SECTION_NOBITS
            || m_elf.Holds(m_elf.Little(Header(index) + 16, 4), m_elf.Little(Header(index) + 20, 4));
    }

    bool NameInTable(uint64_t index) const
    {
        const uint64_t at = m_elf.Little(Header(index), 4);
        return at < m_namesSize && std::memchr(m_elf.At(m_names + at), '\0', m_namesSize - at) != nullptr;
    }

    /* Only once NameInTable has held. */
    std::string Name(uint64_t index) const
    {
        if (m_namesSize == 0)
            return "unnamed";
        return reinterpret_cast<const char*>(m_elf.At(m_names + m_elf.Little(Header(index), 4)));
    }

    /* A name as a message may carry it: one line, printable, short. */
    std::string Shown(uint64_t index) const
    {
        constexpr size_t LONGEST = 40;
        std::string name = Name(index);
        for (char& c : name)
            c = c >= 0x20 && c < 0x7F ? c : '?';
        return name.size() > LONGEST ? name.substr(0, LONGEST) + "..." : name;
    }

    const ElfReader& m_elf;
    uint64_t m_count = 0;
    uint64_t m_table = 0;
    uint64_t m_entrySize = 0;
    uint64_t m_names = 0;
    uint64_t m_namesSize = 0;
};

void ReadMmcu(const uint8_t* bytes, uint64_t size, AvrImage& image)
{
    /* A tag that runs past the section's end ends the reading: nothing
       depends on what the section says. */
    for (uint64_t at = 0; at + 2 <= size && at + 2 + bytes[at + 1] <= size; at += 2 + bytes[at + 1]) {
        const uint8_t tag = bytes[at];
        const uint8_t length = bytes[at + 1];
        const uint8_t* value = bytes + at + 2;
        if (tag == MMCU_TAG_NAME)
            image.mmcuName.assign(
                reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), length));
        else if (tag == MMCU_TAG_FREQUENCY && length >= 4)
            image.mmcuHz = static_cast<uint32_t>(value[0] | value[1] << 8 | value[2] << 16)
                | static_cast<uint32_t>(value[3]) << 24;
    }
}

/* Where each segment goes, by its load address. */
std::string PlaceSegments(
    const ElfReader& elf, uint64_t table, uint64_t count, uint64_t entrySize, const AvrChip& chip, AvrImage& image)
{
    uint64_t flashEnd = 0;
    uint64_t eepromEnd = 0;
    std::string tooBig; /* the first segment past the flash's end */
    for (uint64_t i = 0; i < count; ++i) {
        const Segment segment = SegmentAt(elf, table + i * entrySize);
        if (segment.type != SEGMENT_LOAD)
            continue;
        if (segment.vaddr >= RAM_BASE && segment.vaddr < EEPROM_BASE) {
            image.dataSize += segment.fileSize;
            image.bssSize += segment.memSize > segment.fileSize ? segment.memSize - segment.fileSize : 0;
        }
        if (segment.fileSize == 0)
            continue;
        const uint64_t end = uint64_t{segment.paddr} + segment.fileSize;
        if (segment.paddr < RAM_BASE) {
            flashEnd = std::max(flashEnd, end);
            if (end > chip.flashSize && tooBig.empty())
                tooBig = SegmentName(i, segment);
        } else if (segment.paddr < EEPROM_BASE) {
            return SegmentName(i, segment) + " is for RAM, which no programmer writes: its initial data belongs in "
                + "flash, after the program";
        } else if (segment.paddr < FUSE_BASE) {
            eepromEnd = std::max(eepromEnd, end - EEPROM_BASE);
            if (end - EEPROM_BASE > chip.eepromSize)
                return SegmentName(i, segment) + " does not fit the " + chip.name + "'s "
                    + std::to_string(chip.eepromSize) + " bytes of EEPROM";
        } else if (segment.paddr >= SIGNATURE_END) {
            return SegmentName(i, segment) + " is at an address where the " + chip.name + " has no memory";
        } /* else fuses, lock bits or signature: the chip's own, not its program */
    }
    if (flashEnd == 0)
        return "holds no program for the flash";
    if (!tooBig.empty())
        return "its program needs " + std::to_string(flashEnd) + " bytes of flash; the " + chip.name + " has "
            + std::to_string(chip.flashSize) + ": " + tooBig + " does not fit";
    image.flash.assign(static_cast<size_t>(flashEnd), 0xFF);
    image.eeprom.assign(static_cast<size_t>(eepromEnd), 0xFF);
    for (uint64_t i = 0; i < count; ++i) {
        const Segment segment = SegmentAt(elf, table + i * entrySize);
        if (segment.type != SEGMENT_LOAD || segment.fileSize == 0 || segment.paddr >= FUSE_BASE)
            continue;
        std::vector<uint8_t>& memory = segment.paddr < RAM_BASE ? image.flash : image.eeprom;
        const uint64_t at = segment.paddr < RAM_BASE ? segment.paddr : segment.paddr - EEPROM_BASE;
        std::memcpy(memory.data() + at, elf.At(segment.offset), segment.fileSize);
    }
    return {};
}

std::string ImageFault(const ElfReader& elf, const AvrChip& chip, AvrImage& image)
{
    if (elf.Size() < 20
        || std::memcmp(elf.At(0),
               "\x7f"
               "ELF",
               4)
            != 0)
        return "not an ELF file: --avr takes the firmware as its toolchain links it (FILE.elf)";
    /* e_machine, little-endian as AVR objects are */
    const uint32_t machine = elf.Little(18, 2);
    if (elf.At(0)[5] != 1 || machine != ELF_MACHINE_AVR)
        return "an ELF file, but not for AVR (machine " + std::to_string(machine) + ")";
    if (elf.At(0)[4] != 1 || elf.Size() < ELF_HEADER_SIZE)
        return "not a 32-bit ELF file, as AVR firmwares are";
    if (elf.Little(16, 2) != ELF_TYPE_EXEC)
        return "an object file, not a linked firmware: --avr takes the ELF the linker writes";

    const uint64_t table = elf.Little(28, 4), entrySize = elf.Little(42, 2), count = elf.Little(44, 2);
    if (count == 0 || entrySize < SEGMENT_HEADER_SIZE || !elf.Holds(table, count * entrySize))
        return "cut short or damaged: its program headers are missing";
    for (uint64_t i = 0; i < count; ++i) {
        const Segment segment = SegmentAt(elf, table + i * entrySize);
        if (segment.type == SEGMENT_LOAD && !elf.Holds(segment.offset, segment.fileSize))
            return "cut short or damaged: " + SegmentName(i, segment) + " runs past the end of the file";
    }
    Sections sections(elf);
    std::string fault = sections.Fault();
    if (fault.empty())
        fault = PlaceSegments(elf, table, count, entrySize, chip, image);
    if (!fault.empty())
        return fault;
    /* e_flags: the core family the compiler built for (avr5, avr6), beside
       the linker's relaxation bit. Code for another family calls, returns
       and jumps as that family does, so it is refused rather than run
       wrong; after the memories, whose sizes say more of a firmware too
       big for the chip. */
    image.arch = static_cast<uint8_t>(elf.Little(36, 4) & 0x7F);
    if (chip.arch != 0 && image.arch != 0 && image.arch != chip.arch)
        return "built for avr" + std::to_string(image.arch) + "; the " + chip.name + " is avr"
            + std::to_string(chip.arch);
    const uint64_t ram = image.dataSize + image.bssSize;
    if (chip.ramSize != 0 && ram > chip.ramSize)
        return "its data needs " + std::to_string(ram) + " bytes of RAM; the " + chip.name + " has "
            + std::to_string(chip.ramSize);
    uint64_t mmcuSize = 0;
    if (const uint8_t* mmcu = sections.Find(".mmcu", mmcuSize))
        ReadMmcu(mmcu, mmcuSize, image);
    return {};
}

} // namespace

bool ReadAvrImage(const uint8_t* bytes, size_t size, const AvrChip& chip, AvrImage& image, std::string& error)
{
    AvrImage read;
    error = ImageFault(ElfReader(bytes, size), chip, read);
    if (!error.empty())
        return false;
    image = std::move(read);
    return true;
}

bool ReadAvrMmcu(const uint8_t* bytes, size_t size, std::string& name, uint32_t& hz)
{
    /* Any chip: up to where RAM's addresses begin, no RAM or core judged. */
    static const AvrChip ANY = {"chip", static_cast<uint32_t>(RAM_BASE), 0x10000};
    AvrImage read;
    if (!ImageFault(ElfReader(bytes, size), ANY, read).empty())
        return false;
    name = read.mmcuName;
    hz = read.mmcuHz;
    return true;
}
