// A diagram in three passes: its parts (each type's pins known, or the part
// set aside as unknown), its connections joined into nets, then each known
// part's pins followed to the board's pin their net holds. Only wires join
// nets, and a push button's two pins of one contact; no other part passes
// a signal on, so a net reaches the board directly or not at all.
#include "chip/chip_wiring_diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "chip/json_reader.h"
#include "scenario/cell_text.h"

namespace {

enum class Kind : uint8_t { Board, Lcd, Button, Encoder, Keypad, Pot, Unknown };

struct PartType {
    const char* type;
    Kind kind;
};

const PartType PART_TYPES[] = {
    {"wokwi-arduino-uno", Kind::Board},
    {"wokwi-arduino-nano", Kind::Board},
    {"wokwi-arduino-mega", Kind::Board},
    {"wokwi-lcd1602", Kind::Lcd},
    {"wokwi-lcd2004", Kind::Lcd},
    {"wokwi-pushbutton", Kind::Button},
    {"wokwi-pushbutton-6mm", Kind::Button},
    {"wokwi-ky-040", Kind::Encoder},
    {"wokwi-membrane-keypad", Kind::Keypad},
    {"wokwi-potentiometer", Kind::Pot},
    {"wokwi-slide-potentiometer", Kind::Pot},
};

/* Boards with another chip: a firmware for them cannot run here. */
const char* const OTHER_BOARDS[] = {"wokwi-attiny85", "wokwi-pi-pico", "wokwi-esp32-devkit-v1"};

const char* const SERIAL_MONITOR = "$serialMonitor"; /* the UART's other end: always the runner's */

const char* const FULL_LCD_PINS[]
    = {"VSS", "VDD", "V0", "RS", "RW", "E", "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A", "K"};
const char* const I2C_LCD_PINS[] = {"GND", "VCC", "SDA", "SCL"};
const char* const BUTTON_PINS[] = {"1.l", "1.r", "2.l", "2.r"};
const char* const ENCODER_PINS[] = {"CLK", "DT", "SW", "VCC", "GND"};
const char* const KEYPAD_PINS[] = {"R1", "R2", "R3", "R4", "C1", "C2", "C3", "C4"};
const char* const POT_PINS[] = {"GND", "SIG", "VCC"};

struct Thrown {
    ScenarioFault fault;
};

/* A board's pin number as a diagram writes it: one or two digits. */
bool Number(const std::string& text, unsigned& number)
{
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = static_cast<unsigned>(std::stoul(text));
    return true;
}

[[noreturn]] void FailAt(uint32_t line, uint32_t column, const std::string& message)
{
    throw Thrown{{line, column, message}};
}

[[noreturn]] void Fail(const JsonValue& at, const std::string& message)
{
    FailAt(at.line, at.column, message);
}

struct Part {
    std::string id;
    std::string type;
    Kind kind = Kind::Unknown;
    const JsonValue* json = nullptr;
    const JsonValue* attrs = nullptr;
};

/* What a part's pin reaches on the board. */
struct Reach {
    enum class What : uint8_t { Nothing, Pin, Ground, Supply, NoIo } what = What::Nothing;
    std::string board; /* the board's pin as the diagram names it: "13", "A1", "GND", "RESET" */
    uint8_t pin = CHIP_NONE;
    uint8_t adc = CHIP_NONE; /* A0-A7's channel */
};

class DiagramReader {
public:
    DiagramReader(ChipWiring& wiring, DiagramNotes& notes)
        : m_wiring(wiring)
        , m_notes(notes)
    { }

    void Read(const JsonValue& root)
    {
        if (root.kind != JsonValue::Kind::Object)
            Fail(root,
                std::string("a diagram is a JSON object of version, author, editor, parts and connections, not ")
                    + JsonKindName(root.kind));
        for (const JsonMember& member : root.members) {
            if (member.name == "version") {
                if (member.value.kind != JsonValue::Kind::Number || member.value.number != 1)
                    Fail(member.value, "version is 1, not " + Shown(member.value));
            } else if (member.name != "author" && member.name != "editor" && member.name != "parts"
                && member.name != "connections" && member.name != "serialMonitor" && member.name != "dependencies") {
                m_unread.push_back("'" + member.name + "'");
            }
        }
        const JsonValue* parts = root.Member("parts");
        if (parts == nullptr)
            Fail(root, "no parts: a diagram lists its parts, the board among them, in \"parts\": [...]");
        ReadParts(*parts);
        if (const JsonValue* connections = root.Member("connections"))
            ReadConnections(*connections);
        for (Part& part : m_parts) {
            if (part.kind != Kind::Board && part.kind != Kind::Lcd && !ReachesBoard(part))
                part.kind = Kind::Unknown;
            WirePart(part);
        }
        if (m_lcd == nullptr)
            Fail(root, "no module: the diagram has no wokwi-lcd1602 or wokwi-lcd2004");
        Check();
        std::string unknown;
        for (const Part& part : m_parts)
            if (part.kind == Kind::Unknown)
                unknown += (unknown.empty() ? "" : ", ") + part.id + " (" + part.type + ")";
        if (!unknown.empty())
            m_notes.warnings.push_back("parts left unconnected: " + unknown);
        if (!m_unread.empty()) {
            std::string list;
            for (const std::string& name : m_unread)
                list += (list.empty() ? "" : ", ") + name;
            m_notes.warnings.push_back("not read (no part of a diagram Brellix knows): " + list);
        }
    }

private:
    static std::string Shown(const JsonValue& value)
    {
        if (value.kind == JsonValue::Kind::String)
            return Quoted(value.text);
        if (value.kind == JsonValue::Kind::Number)
            return value.text;
        return JsonKindName(value.kind);
    }

    static std::string Where(const Part& part) { return "part '" + part.id + "' (" + part.type + "): "; }

    static const std::string& Text(const JsonValue& object, const char* name, const std::string& what)
    {
        const JsonValue* value = object.Member(name);
        if (value == nullptr)
            Fail(object, what + " has no \"" + name + "\"");
        if (value->kind != JsonValue::Kind::String || value->text.empty())
            Fail(*value, what + "'s " + name + " is a string, not " + Shown(*value));
        return value->text;
    }

    void ReadParts(const JsonValue& parts)
    {
        if (parts.kind != JsonValue::Kind::Array)
            Fail(parts, std::string("parts is an array of parts, not ") + JsonKindName(parts.kind));
        std::set<std::string> ids;
        const Part* board = nullptr;
        m_parts.reserve(parts.items.size());
        for (const JsonValue& item : parts.items) {
            if (item.kind != JsonValue::Kind::Object)
                Fail(item, std::string("a part is an object of type, id and attrs, not ") + JsonKindName(item.kind));
            Part part;
            part.json = &item;
            part.type = Text(item, "type", "a part");
            part.id = Text(item, "id", "a part of type " + part.type);
            if (!ids.insert(part.id).second)
                Fail(*item.Member("id"), "two parts have the id '" + part.id + "'");
            for (const PartType& known : PART_TYPES)
                if (part.type == known.type)
                    part.kind = known.kind;
            bool otherBoard = part.type.rfind("board-", 0) == 0;
            for (const char* other : OTHER_BOARDS)
                otherBoard = otherBoard || part.type == other;
            if (otherBoard)
                Fail(item,
                    Where(part) + "the board is a wokwi-arduino-uno, a wokwi-arduino-nano or a wokwi-arduino-mega");
            for (const JsonMember& member : item.members) {
                static const char* const KNOWN[] = {"type", "id", "top", "left", "rotate", "hide", "attrs"};
                if (std::find_if(
                        std::begin(KNOWN), std::end(KNOWN), [&](const char* known) { return member.name == known; })
                    == std::end(KNOWN))
                    m_unread.push_back("'" + member.name + "' of part '" + part.id + "'");
            }
            part.attrs = item.Member("attrs");
            if (part.attrs != nullptr && part.attrs->kind != JsonValue::Kind::Object)
                Fail(*part.attrs, Where(part) + "attrs is an object, not " + JsonKindName(part.attrs->kind));
            if (part.type.rfind("wokwi-breadboard", 0) == 0)
                m_breadboard = true;
            if (part.kind == Kind::Board) {
                if (board != nullptr)
                    Fail(item, Where(part) + "a second board: the diagram has '" + board->id + "' already");
                m_notes.boardPart = part.id;
                m_nano = part.type == "wokwi-arduino-nano";
                m_mega = part.type == "wokwi-arduino-mega";
                m_wiring.mcu = m_mega ? ChipMcuOf("atmega2560") : uint8_t{CHIP_MCU_ATMEGA328P};
            }
            if (part.kind == Kind::Lcd && m_lcd != nullptr)
                Fail(item, Where(part) + "a second module: the diagram has '" + m_lcd->id + "' already");
            m_parts.push_back(part);
            if (part.kind == Kind::Board)
                board = &m_parts.back();
            if (part.kind == Kind::Lcd)
                m_lcd = &m_parts.back();
        }
        if (board == nullptr)
            Fail(
                parts, "no board: the diagram needs a wokwi-arduino-uno, a wokwi-arduino-nano or a wokwi-arduino-mega");
        m_board = board;
    }

    const Part* PartOf(const std::string& id) const
    {
        for (const Part& part : m_parts)
            if (part.id == id)
                return &part;
        return nullptr;
    }

    /* The name a pin's net node goes by, or empty if the part has no such
       pin: a push button's l and r of a contact are one; the board's
       numbered repeats (GND.2, A4.2) and SDA/SCL are the pin they are. */
    std::string PinNode(const Part& part, const std::string& pin) const
    {
        auto among = [&](const char* const* names, size_t count) {
            for (size_t i = 0; i < count; ++i)
                if (pin == names[i])
                    return true;
            return false;
        };
        switch (part.kind) {
        case Kind::Board:
            return BoardPinName(pin);
        case Kind::Lcd:
            return (I2cLcd(part) ? among(I2C_LCD_PINS, std::size(I2C_LCD_PINS))
                                 : among(FULL_LCD_PINS, std::size(FULL_LCD_PINS)))
                ? pin
                : std::string();
        case Kind::Button:
            return among(BUTTON_PINS, std::size(BUTTON_PINS)) ? pin.substr(0, 1) : std::string();
        case Kind::Encoder:
            return among(ENCODER_PINS, std::size(ENCODER_PINS)) ? pin : std::string();
        case Kind::Keypad:
            return among(KEYPAD_PINS, std::size(KEYPAD_PINS) - (KeypadColumns(part) == 3 ? 1 : 0)) ? pin
                                                                                                   : std::string();
        case Kind::Pot:
            return among(POT_PINS, std::size(POT_PINS)) ? pin : std::string();
        case Kind::Unknown:
            return pin;
        }
        return std::string();
    }

    std::string PinList(const Part& part) const
    {
        std::vector<const char*> names;
        switch (part.kind) {
        case Kind::Board:
            if (m_mega)
                return "0-53, A0-A15, SDA, SCL, GND, 5V, 3.3V, VIN, IOREF, AREF, RESET";
            return m_nano ? "0-13, A0-A7, GND, 5V, 3.3V, VIN, AREF, RESET"
                          : "0-13, A0-A5, SDA, SCL, GND, 5V, 3.3V, VIN, IOREF, AREF, RESET";
        case Kind::Lcd:
            return I2cLcd(part) ? "GND, VCC, SDA, SCL (attrs pins: i2c)" : "VSS, VDD, V0, RS, RW, E, D0-D7, A, K";
        case Kind::Button:
            return "1.l, 1.r, 2.l, 2.r";
        case Kind::Encoder:
            return "CLK, DT, SW, VCC, GND";
        case Kind::Keypad:
            return KeypadColumns(part) == 3 ? "R1-R4, C1-C3 (attrs columns: 3)" : "R1-R4, C1-C4";
        case Kind::Pot:
            return "GND, SIG, VCC";
        case Kind::Unknown:
            break;
        }
        return "";
    }

    /* A board's pin, its numbered repeat (".2") taken off. */
    std::string BoardPinName(const std::string& written) const
    {
        std::string pin = written;
        const size_t dot = pin.rfind('.');
        if (dot != std::string::npos && dot + 1 < pin.size()
            && pin.find_first_not_of("0123456789", dot + 1) == std::string::npos && pin != "3.3")
            pin.erase(dot);
        if (pin.size() >= 2 && pin[0] == 'D' && pin[1] >= '0' && pin[1] <= '9')
            pin.erase(0, 1);
        if (!m_nano && pin == "SDA")
            return m_mega ? "20" : "A4";
        if (!m_nano && pin == "SCL")
            return m_mega ? "21" : "A5";
        static const char* const POWER[] = {"GND", "5V", "3.3V", "VIN", "AREF", "RESET"};
        for (const char* power : POWER)
            if (pin == power)
                return pin;
        if (!m_nano && pin == "IOREF")
            return pin;
        unsigned number = 0;
        const bool analog = pin.size() >= 2 && pin[0] == 'A' && Number(pin.substr(1), number)
            && number < (m_mega ? 16u
                       : m_nano ? 8u
                                : 6u);
        const bool digital = Number(pin, number) && number < (m_mega ? 54u : 14u);
        return analog || digital ? pin : std::string();
    }

    bool I2cLcd(const Part& part) const
    {
        const JsonValue* pins = Attr(part, "pins");
        if (pins == nullptr)
            return false;
        if (pins->kind != JsonValue::Kind::String || (pins->text != "i2c" && pins->text != "full"))
            Fail(*pins, Where(part) + "attrs pins is full (the default) or i2c, not " + Shown(*pins));
        return pins->text == "i2c";
    }

    static const JsonValue* Attr(const Part& part, const char* name)
    {
        return part.attrs == nullptr ? nullptr : part.attrs->Member(name);
    }

    /* A number an attribute gives, written as a string (as the simulator
       writes them) or a number; false when not given. */
    static bool AttrNumber(const Part& part, const char* name, double& number, const std::string& rule)
    {
        const JsonValue* value = Attr(part, name);
        if (value == nullptr)
            return false;
        const std::string& text = value->text;
        bool read = value->kind == JsonValue::Kind::Number;
        if (read) {
            number = value->number;
        } else if (value->kind == JsonValue::Kind::String && !text.empty()) {
            const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            const char* end = text.data() + text.size();
            if (hex) {
                unsigned long whole = 0;
                const std::from_chars_result got = std::from_chars(text.data() + 2, end, whole, 16);
                read = got.ec == std::errc() && got.ptr == end;
                number = static_cast<double>(whole);
            } else {
                const std::from_chars_result got = std::from_chars(text.data(), end, number);
                read = got.ec == std::errc() && got.ptr == end && std::isfinite(number);
            }
        }
        if (!read)
            Fail(*value, Where(part) + "attrs " + name + " is " + rule + ", not " + Shown(*value));
        return true;
    }

    uint8_t KeypadColumns(const Part& part) const
    {
        double columns = 4;
        const std::string rule = "the keypad's number of columns, 3 or 4";
        if (AttrNumber(part, "columns", columns, rule) && columns != 3 && columns != 4)
            Fail(*Attr(part, "columns"),
                Where(part) + "attrs columns is " + rule + ", not " + Shown(*Attr(part, "columns")));
        return static_cast<uint8_t>(columns);
    }

    size_t Node(const std::string& name)
    {
        const auto found = m_nodes.find(name);
        if (found != m_nodes.end())
            return found->second;
        const size_t node = m_parent.size();
        m_parent.push_back(node);
        m_nodes.emplace(name, node);
        return node;
    }

    size_t Root(size_t node)
    {
        while (m_parent[node] != node)
            node = m_parent[node] = m_parent[m_parent[node]];
        return node;
    }

    void ReadConnections(const JsonValue& connections)
    {
        if (connections.kind != JsonValue::Kind::Array)
            Fail(connections,
                std::string("connections is an array of [\"PART:PIN\", \"PART:PIN\", colour, route], not ")
                    + JsonKindName(connections.kind));
        for (size_t c = 0; c < connections.items.size(); ++c) {
            const JsonValue& wire = connections.items[c];
            const std::string what = "connection " + std::to_string(c + 1) + ": ";
            if (wire.kind != JsonValue::Kind::Array || wire.items.size() < 2 || wire.items.size() > 4)
                Fail(wire, what + "a connection is [\"PART:PIN\", \"PART:PIN\", colour, route], not " + Shown(wire));
            const size_t ends[2] = {WireEnd(wire.items[0], what), WireEnd(wire.items[1], what)};
            if (ends[0] != SIZE_MAX && ends[1] != SIZE_MAX)
                m_parent[Root(ends[0])] = Root(ends[1]);
        }
    }

    /* The node of a wire's end, "PART:PIN"; SIZE_MAX for the serial
       monitor's, which joins nothing. */
    size_t WireEnd(const JsonValue& end, const std::string& what)
    {
        if (end.kind != JsonValue::Kind::String)
            Fail(end, what + "each end is a string \"PART:PIN\", as \"uno:13\", not " + Shown(end));
        const size_t colon = end.text.find(':');
        if (colon == 0 || colon == std::string::npos || colon + 1 == end.text.size())
            Fail(end, what + Quoted(end.text) + " is no end of a wire: PART:PIN, as \"uno:13\"");
        const std::string id = end.text.substr(0, colon);
        if (id == SERIAL_MONITOR)
            return SIZE_MAX;
        const Part* part = PartOf(id);
        if (part == nullptr)
            Fail(end, what + Quoted(end.text) + ": the diagram has no part '" + id + "'");
        const std::string node = PinNode(*part, end.text.substr(colon + 1));
        if (node.empty())
            Fail(
                end, what + Quoted(end.text) + " is no pin of a " + part->type + " (its pins: " + PinList(*part) + ")");
        return Node(id + ":" + node);
    }

    /* Where a part's pin leads: nothing, one pin of the board, or its
       power; a net joining two of the board's pins (or a pin to power)
       is a fault of the diagram. */
    Reach Follow(const Part& part, const std::string& pin, const std::string& pinsWord)
    {
        Reach reach;
        const auto found = m_nodes.find(part.id + ":" + pin);
        if (found == m_nodes.end())
            return reach;
        const size_t root = Root(found->second);
        const std::string prefix = m_board->id + ":";
        for (const auto& [name, node] : m_nodes) {
            if (name.compare(0, prefix.size(), prefix) != 0 || Root(node) != root)
                continue;
            Reach here;
            here.board = name.substr(prefix.size());
            if (here.board == "GND")
                here.what = Reach::What::Ground;
            else if (here.board == "5V" || here.board == "3.3V" || here.board == "VIN")
                here.what = Reach::What::Supply;
            else if (here.board == "AREF" || here.board == "RESET" || here.board == "IOREF")
                here.what = Reach::What::NoIo;
            else
                here.what = Reach::What::Pin;
            unsigned channel = 0;
            if (here.what == Reach::What::Pin && here.board[0] == 'A' && Number(here.board.substr(1), channel))
                here.adc = static_cast<uint8_t>(channel);
            /* a Nano's A6 and A7 read voltages only: no port pin */
            if (here.what == Reach::What::Pin && (m_mega || here.adc == CHIP_NONE || here.adc < 6)) {
                ChipWiringFault fault;
                ChipPinOf(here.board.c_str(), m_wiring.mcu, here.pin, fault);
            }
            if (reach.what != Reach::What::Nothing
                && !(reach.what == here.what && here.what != Reach::What::Pin && here.what != Reach::What::NoIo))
                Fail(*part.json,
                    Where(part) + pinsWord + "'s wires join the board's " + reach.board + " and " + here.board);
            if (reach.what == Reach::What::Nothing)
                reach = here;
        }
        return reach;
    }

    std::string NotConnected(const std::string& pinWord, const std::string& to = "a pin of the board") const
    {
        return pinWord + " is not connected to " + to
            + (m_breadboard ? " (breadboards are not read: wire the part to the board directly)" : "");
    }

    /* The chip's pin a part's pin must go to; CHIP_NONE if it may be left
       free and is. */
    uint8_t IoPin(const Part& part, const std::string& pin, bool required, bool analogOnly = false)
    {
        const Reach reach = Follow(part, pin, pin);
        switch (reach.what) {
        case Reach::What::Nothing:
            if (required)
                Fail(*part.json, Where(part) + NotConnected(pin));
            return CHIP_NONE;
        case Reach::What::Pin:
            if (reach.pin == CHIP_NONE && !analogOnly)
                Fail(*part.json, Where(part) + pin + " goes to " + reach.board + ", which reads voltages only");
            return reach.pin;
        case Reach::What::Ground:
        case Reach::What::Supply:
        case Reach::What::NoIo:
            break;
        }
        Fail(*part.json, Where(part) + pin + " goes to the board's " + reach.board + ", not to an I/O pin");
    }

    /* The source of the check's faults: which part made each item. */
    void Own(uint8_t item, const Part& part) { m_owners[item] = &part; }

    /* Whether any of a part's signals reaches an I/O pin of the board. One
       that reaches none (a potentiometer on the module's contrast, V0; a
       button on RESET) is left unconnected, as a part of no kind known. */
    bool ReachesBoard(const Part& part)
    {
        std::vector<std::string> signals;
        if (part.kind == Kind::Button)
            signals = {"1", "2"};
        else if (part.kind == Kind::Encoder)
            signals = {"CLK", "DT", "SW"};
        else if (part.kind == Kind::Keypad)
            signals = {"R1", "R2", "R3", "R4", "C1", "C2", "C3", "C4"};
        else if (part.kind == Kind::Pot)
            signals = {"SIG"};
        for (const std::string& signal : signals)
            if (Follow(part, signal, signal).what == Reach::What::Pin)
                return true;
        return false;
    }

    void WirePart(const Part& part)
    {
        switch (part.kind) {
        case Kind::Lcd:
            WireLcd(part);
            break;
        case Kind::Button:
            WireButton(part);
            break;
        case Kind::Encoder:
            WireEncoder(part);
            break;
        case Kind::Keypad:
            WireKeypad(part);
            break;
        case Kind::Pot:
            WirePot(part);
            break;
        case Kind::Board:
        case Kind::Unknown:
            break;
        }
    }

    void WireLcd(const Part& part)
    {
        ChipWiring& wiring = m_wiring;
        wiring.display = part.type == "wokwi-lcd2004" ? LcdGeometry{20, 4, false} : LCD_GEOMETRY_16X2;
        for (uint8_t item = 0; item < CHIP_ITEM_KEY; ++item)
            Own(item, part);
        if (I2cLcd(part)) {
            wiring.bus = CHIP_BUS_I2C;
            /* The backpack's P0-P7 as the part's reference gives them. */
            std::copy(CHIP_BACKPACK_BITS, CHIP_BACKPACK_BITS + 8, wiring.bits);
            double address = 0x27;
            const std::string rule = "the backpack's 7-bit I2C address, as 0x27";
            if (AttrNumber(part, "i2cAddress", address, rule)
                && (address < 0 || address > 0x7F || address != std::floor(address)))
                Fail(*Attr(part, "i2cAddress"),
                    Where(part) + "attrs i2cAddress is " + rule + ", not " + Shown(*Attr(part, "i2cAddress")));
            wiring.address = static_cast<uint8_t>(address);
            const char* const names[2] = {"SDA", "SCL"};
            const ChipMcu& chip = ChipMcuAt(m_wiring.mcu);
            const uint8_t lines[2] = {chip.sda, chip.scl};
            for (int i = 0; i < 2; ++i) {
                const std::string board = m_mega ? (i == 0 ? "SDA (20)" : "SCL (21)")
                    : m_nano                     ? (i == 0 ? "A4" : "A5")
                                                 : (i == 0 ? "SDA (A4)" : "SCL (A5)");
                const Reach reach = Follow(part, names[i], names[i]);
                if (reach.what == Reach::What::Nothing)
                    Fail(*part.json, Where(part) + NotConnected(names[i], "the board's " + board));
                if (reach.pin != lines[i])
                    Fail(*part.json,
                        Where(part) + names[i] + " goes to the board's " + reach.board + "; the backpack's " + names[i]
                            + " goes to " + board);
            }
            return;
        }
        static const struct {
            const char* pin;
            uint8_t signal;
        } NEEDED[] = {{"RS", CHIP_RS}, {"E", CHIP_E}, {"D4", CHIP_D0 + 4}, {"D5", CHIP_D0 + 5}, {"D6", CHIP_D0 + 6},
            {"D7", CHIP_D0 + 7}};
        for (const auto& needed : NEEDED)
            wiring.pins[needed.signal] = IoPin(part, needed.pin, true);
        uint8_t low = 0;
        for (uint8_t d = 0; d < 4; ++d)
            low += Follow(part, "D" + std::to_string(d), "D" + std::to_string(d)).what == Reach::What::Pin;
        if (low != 0) {
            wiring.bus = CHIP_BUS_8BIT;
            for (uint8_t d = 0; d < 4; ++d)
                wiring.pins[CHIP_D0 + d] = IoPin(part, "D" + std::to_string(d), true);
        }
        const Reach rw = Follow(part, "RW", "RW");
        if (rw.what == Reach::What::Pin)
            wiring.pins[CHIP_RW] = IoPin(part, "RW", true);
        else if (rw.what != Reach::What::Nothing && rw.what != Reach::What::Ground)
            Fail(*part.json,
                Where(part) + "RW goes to the board's " + rw.board + ": tie it to GND, or wire it to a pin");
        const Reach anode = Follow(part, "A", "A");
        if (anode.what == Reach::What::Pin)
            wiring.pins[CHIP_LIGHT] = IoPin(part, "A", true);
        else if (anode.what != Reach::What::Nothing && anode.what != Reach::What::Supply)
            Fail(*part.json,
                Where(part) + "A (the backlight's anode) goes to the board's " + anode.board
                    + ": wire it to 5V or a pin");
        const Reach cathode = Follow(part, "K", "K");
        if (cathode.what != Reach::What::Nothing && cathode.what != Reach::What::Ground)
            Fail(*part.json,
                Where(part) + "K (the backlight's cathode) goes to " + cathode.board
                    + ": it goes to GND (the backlight is switched on A)");
    }

    /* A part's id as the name a scenario uses. */
    static void Name(const Part& part, char (&name)[CHIP_NAME_MAX], const char* what)
    {
        if (!ChipNameValid(part.id.c_str()))
            Fail(*part.json,
                Where(part) + "its id is the " + what
                    + "'s name in scenarios: a letter, then letters, digits, _ or -, "
                      "at most "
                    + std::to_string(CHIP_NAME_MAX - 1) + " characters");
        std::snprintf(name, sizeof name, "%s", part.id.c_str());
    }

    ChipKeyWire& NewKey(const Part& part)
    {
        if (m_wiring.keyCount == CHIP_KEYS_MAX)
            Fail(*part.json, Where(part) + "a wiring has at most " + std::to_string(CHIP_KEYS_MAX) + " keys");
        Own(CHIP_ITEM_KEY + m_wiring.keyCount, part);
        ChipKeyWire& key = m_wiring.keys[m_wiring.keyCount++];
        Name(part, key.label, "key");
        ChipKeyCanonical(key.label, key.name);
        return key;
    }

    void WireButton(const Part& part)
    {
        const Reach one = Follow(part, "1", "contact 1 (1.l, 1.r)");
        const Reach two = Follow(part, "2", "contact 2 (2.l, 2.r)");
        const bool onePin = one.what == Reach::What::Pin;
        const bool twoPin = two.what == Reach::What::Pin;
        if (onePin && twoPin)
            Fail(*part.json,
                Where(part) + "both contacts go to pins of the board (" + one.board + " and " + two.board
                    + "): one goes to a pin, the other to GND or 5V");
        const Reach& other = onePin ? two : one;
        const std::string otherName = onePin ? "contact 2 (2.l, 2.r)" : "contact 1 (1.l, 1.r)";
        if (other.what != Reach::What::Ground && other.what != Reach::What::Supply)
            Fail(*part.json,
                Where(part) + otherName
                    + (other.what == Reach::What::Nothing ? " is not connected" : " goes to " + other.board)
                    + ": the button goes between a pin and GND (or 5V)");
        ChipKeyWire& key = NewKey(part);
        key.pin = IoPin(part, onePin ? "1" : "2", true);
        key.activeHigh = other.what == Reach::What::Supply;
    }

    void WireEncoder(const Part& part)
    {
        if (m_wiring.encoderCount == CHIP_ENCODERS_MAX)
            Fail(*part.json, Where(part) + "a wiring has at most " + std::to_string(CHIP_ENCODERS_MAX) + " encoders");
        Own(CHIP_ITEM_ENCODER + m_wiring.encoderCount, part);
        ChipEncoderWire& encoder = m_wiring.encoders[m_wiring.encoderCount++];
        Name(part, encoder.name, "encoder");
        encoder.a = IoPin(part, "CLK", true);
        encoder.b = IoPin(part, "DT", true);
        encoder.steps = 4; /* a KY-040's detent is a whole quadrature cycle */
        const uint8_t push = IoPin(part, "SW", false);
        if (push != CHIP_NONE)
            NewKey(part).pin = push;
    }

    void WireKeypad(const Part& part)
    {
        if (m_wiring.keypadCount == CHIP_KEYPADS_MAX)
            Fail(*part.json, Where(part) + "a wiring has at most " + std::to_string(CHIP_KEYPADS_MAX) + " keypads");
        Own(CHIP_ITEM_KEYPAD + m_wiring.keypadCount, part);
        ChipKeypadWire& pad = m_wiring.keypads[m_wiring.keypadCount++];
        Name(part, pad.name, "keypad");
        pad.rowCount = 4;
        pad.colCount = KeypadColumns(part);
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            pad.rows[r] = IoPin(part, "R" + std::to_string(r + 1), true);
        for (uint8_t c = 0; c < pad.colCount; ++c)
            pad.cols[c] = IoPin(part, "C" + std::to_string(c + 1), true);
        /* The reference's default labels, four to a row. */
        std::vector<std::string> keys
            = {"1", "2", "3", "A", "4", "5", "6", "B", "7", "8", "9", "C", "*", "0", "#", "D"};
        if (const JsonValue* given = Attr(part, "keys")) {
            const std::string rule = Where(part) + "attrs keys is an array of the 16 keys' labels, four to a row"
                + (pad.colCount == 3 ? " (or 12, three to a row)" : "") + ", each one character";
            if (given->kind != JsonValue::Kind::Array
                || (given->items.size() != 16 && !(pad.colCount == 3 && given->items.size() == 12)))
                Fail(*given, rule);
            keys.clear();
            for (const JsonValue& label : given->items) {
                if (label.kind != JsonValue::Kind::String || label.text.size() != 1)
                    Fail(label, rule + " (a scenario presses it by that character), not " + Shown(label));
                keys.push_back(label.text);
            }
        }
        const size_t perRow = keys.size() / 4;
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            for (uint8_t c = 0; c < pad.colCount; ++c)
                pad.legends[r][c] = keys[r * perRow + c][0];
    }

    void WirePot(const Part& part)
    {
        if (m_wiring.analogCount == CHIP_ANALOGS_MAX)
            Fail(*part.json,
                Where(part) + "a wiring has at most " + std::to_string(CHIP_ANALOGS_MAX) + " analog inputs");
        const Reach sig = Follow(part, "SIG", "SIG");
        if (sig.adc == CHIP_NONE)
            Fail(*part.json,
                Where(part) + "SIG goes to the board's " + sig.board + "; it goes to an analog pin, "
                    + (m_mega        ? "A0-A15"
                            : m_nano ? "A0-A7"
                                     : "A0-A5"));
        Own(CHIP_ITEM_ANALOG + m_wiring.analogCount, part);
        ChipAnalogWire& input = m_wiring.analogs[m_wiring.analogCount++];
        Name(part, input.name, "analog input");
        input.adc = sig.adc;
        double value = 0;
        const std::string rule = "the potentiometer's value, 0 to 1023";
        if (AttrNumber(part, "value", value, rule) && (value < 0 || value > 1023))
            Fail(*Attr(part, "value"), Where(part) + "attrs value is " + rule + ", not " + Shown(*Attr(part, "value")));
        /* Rounded up, so that the chip reads back the value the part is set to. */
        input.mv = static_cast<uint16_t>(std::ceil(value * m_wiring.referenceMv / 1023));
    }

    void Check()
    {
        ChipWiringFault fault;
        if (CheckChipWiring(m_wiring, fault))
            return;
        const Part* owner
            = fault.item < CHIP_ITEM_COUNT && m_owners[fault.item] != nullptr ? m_owners[fault.item] : m_lcd;
        Fail(*owner->json, Where(*owner) + fault.message);
    }

    ChipWiring& m_wiring;
    DiagramNotes& m_notes;
    std::vector<Part> m_parts; /* reserved: the pointers below stay */
    const Part* m_board = nullptr;
    const Part* m_lcd = nullptr;
    bool m_nano = false;
    bool m_mega = false; /* an ATmega2560, the Mega's pin numbers */
    bool m_breadboard = false;
    std::vector<std::string> m_unread;     /* keys of the file no part of this reader reads */
    std::map<std::string, size_t> m_nodes; /* "id:pin", a pin of a part, to its node */
    std::vector<size_t> m_parent;          /* each node's parent in the union of nets */
    const Part* m_owners[CHIP_ITEM_COUNT] = {};
};

} // namespace

bool IsDiagramFile(const std::string& value)
{
    return value.size() >= 5 && value.compare(value.size() - 5, 5, ".json") == 0;
}

bool ParseDiagramFile(
    const std::string& text, ChipWiring& wiring, DiagramNotes& notes, ScenarioFault& fault, uint8_t mcu)
{
    wiring = ChipWiring();
    notes = DiagramNotes();
    JsonValue root;
    JsonFault syntax;
    if (!ParseJson(text, root, syntax)) {
        fault = {syntax.line, syntax.column, syntax.message};
        return false;
    }
    try {
        DiagramReader(wiring, notes).Read(root);
        /* the diagram's board is the chip: an Uno's or a Nano's ATmega328P,
           a Mega's ATmega2560 */
        if (mcu != CHIP_NONE && mcu != wiring.mcu)
            throw Thrown{ScenarioFault{0, 0,
                "the diagram's board '" + notes.boardPart + "' has an " + ChipMcuAt(wiring.mcu).name
                    + "; --mcu names the " + ChipMcuAt(mcu).name}};
    } catch (const Thrown& thrown) {
        fault = thrown.fault;
        wiring = ChipWiring();
        notes = DiagramNotes();
        return false;
    }
    return true;
}
