// A wiring file, event by event: each part read where it stands, its place
// kept, so the check of the whole (CheckChipWiring) is said at the part it
// is about.
#include "chip/chip_wiring_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chip/chip_protocol.h"
#include "chip/json_reader.h"
#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/yaml_reader.h"

namespace {

const char* const TOP_PARTS = "mcu, bus, display, pins, address, bits, keys, encoders, keypads, analog and reference";

/* The file's top-level mcu: value, looked for before anything else is read
   so that every pin is read as that chip's, wherever the file says it;
   false without one (a file that is no map is the reader's to refuse). */
bool FindMcu(const std::string& text, std::string& value, yaml_mark_t& mark)
{
    EventReader events(text);
    events.Next();
    if (events.Next().type != YAML_DOCUMENT_START_EVENT || events.Next().type != YAML_MAPPING_START_EVENT)
        return false;
    int depth = 0;
    bool atKey = true;
    for (;;) {
        const yaml_event_t& event = events.Next();
        const bool opens = event.type == YAML_MAPPING_START_EVENT || event.type == YAML_SEQUENCE_START_EVENT;
        const bool closes = event.type == YAML_MAPPING_END_EVENT || event.type == YAML_SEQUENCE_END_EVENT;
        if (depth == 0 && closes)
            return false;
        if (depth == 0 && atKey && IsScalar(event) && Text(event) == "mcu") {
            const yaml_event_t& chip = events.Next();
            if (!IsScalar(chip))
                return false;
            value = std::string(Text(chip));
            mark = chip.start_mark;
            return true;
        }
        depth += opens ? 1 : closes ? -1 : 0;
        if (depth == 0)
            atKey = !atKey;
    }
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class WiringReader {
public:
    explicit WiringReader(const std::string& text)
        : m_events(text)
        , m_text(text)
    { }

    /** mcu: the chip the command line gave, over the file's; CHIP_NONE for
        none, and then fallback without an mcu: in the file. */
    void Read(ChipWiring& wiring, uint8_t mcu, uint8_t fallback)
    {
        m_wiring = &wiring;
        ChooseMcu(mcu, fallback);
        m_events.Next(); /* stream start */
        const yaml_event_t& document = m_events.Next();
        if (document.type != YAML_DOCUMENT_START_EVENT)
            Fail(document, std::string("the file is empty: a wiring file is a map of ") + TOP_PARTS);
        const yaml_event_t& root = m_events.Next();
        if (root.type != YAML_MAPPING_START_EVENT)
            Fail(root, std::string("a wiring file is a map of ") + TOP_PARTS + ", not " + Describe(root));
        m_marks[CHIP_ITEM_WHOLE] = root.start_mark;
        bool haveBus = false;
        std::string seen;
        for (;;) {
            const yaml_event_t& key = m_events.Next();
            if (key.type == YAML_MAPPING_END_EVENT)
                break;
            if (!IsScalar(key))
                Fail(key, "a wiring's parts are named: " + std::string(TOP_PARTS) + ", not " + Describe(key));
            const std::string name(Text(key));
            if (seen.find("|" + name + "|") != std::string::npos)
                Fail(key, name + " is given twice");
            seen += "|" + name + "|";
            const yaml_mark_t mark = key.start_mark;
            if (name == "mcu")
                Scalar("mcu is the chip's name, as atmega2560"); /* read before all else */
            else if (name == "bus")
                haveBus = ReadBus();
            else if (name == "pins")
                ReadPins(mark);
            else if (name == "address")
                ReadAddress();
            else if (name == "bits")
                ReadBits(mark);
            else if (name == "keys")
                ReadKeys();
            else if (name == "encoders")
                ReadEncoders();
            else if (name == "keypads")
                ReadKeypads();
            else if (name == "analog")
                ReadAnalog();
            else if (name == "reference")
                ReadReference();
            else if (name == "display")
                ReadDisplay();
            else
                Fail(key, "no part of a wiring is named " + Quoted(name) + ": a wiring file has " + TOP_PARTS);
        }
        if (m_events.Next().type != YAML_DOCUMENT_END_EVENT || m_events.Next().type != YAML_STREAM_END_EVENT)
            Fail(m_marks[CHIP_ITEM_WHOLE], "a wiring file holds one wiring, one YAML document");
        if (!haveBus)
            Fail(m_marks[CHIP_ITEM_WHOLE], "no bus: say bus: parallel-4, parallel-8 or i2c");
        if (wiring.bus != CHIP_BUS_I2C && m_placed[CHIP_ITEM_ADDRESS])
            Fail(m_marks[CHIP_ITEM_ADDRESS], "address goes with bus: i2c, a backpack");
        if (wiring.bus != CHIP_BUS_I2C && m_bitsGiven)
            Fail(m_bitsMark, "bits go with bus: i2c, a backpack; a parallel bus has pins");
        if (wiring.bus == CHIP_BUS_I2C && !m_bitsGiven)
            memcpy(wiring.bits, CHIP_BACKPACK_BITS, sizeof wiring.bits);
        ChipWiringFault fault;
        if (!CheckChipWiring(wiring, fault)) {
            const bool placed = fault.item < CHIP_ITEM_COUNT && m_placed[fault.item];
            Fail(m_marks[placed ? fault.item : uint8_t{CHIP_ITEM_WHOLE}], fault.message);
        }
    }

private:
    void ChooseMcu(uint8_t mcu, uint8_t fallback)
    {
        std::string name;
        yaml_mark_t mark{};
        m_wiring->mcu = mcu != CHIP_NONE ? mcu : fallback;
        if (mcu != CHIP_NONE || !FindMcu(m_text, name, mark))
            return;
        m_wiring->mcu = ChipMcuOf(name.c_str());
        if (m_wiring->mcu == CHIP_NONE) {
            char names[CHIP_WIRING_LINE_MAX];
            ChipMcuNames(names, sizeof names);
            Fail(mark, "mcu is one of " + std::string(names) + ", not " + Quoted(name));
        }
    }

    /* The next event, a scalar; what names it in a fault otherwise. */
    const yaml_event_t& Scalar(const char* what)
    {
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || IsNull(value))
            Fail(value, std::string(what) + ", not " + Describe(value));
        return value;
    }

    void Place(uint8_t item, const yaml_mark_t& mark)
    {
        m_marks[item] = mark;
        m_placed[item] = true;
    }

    bool ReadBus()
    {
        const yaml_event_t& value = Scalar("bus is parallel-4, parallel-8 or i2c");
        const std::string_view text = Text(value);
        Place(CHIP_ITEM_BUS, value.start_mark);
        if (text == "parallel-4")
            m_wiring->bus = CHIP_BUS_4BIT;
        else if (text == "parallel-8")
            m_wiring->bus = CHIP_BUS_8BIT;
        else if (text == "i2c")
            m_wiring->bus = CHIP_BUS_I2C;
        else
            Fail(value, "bus is parallel-4, parallel-8 or i2c, not " + Describe(value));
        return true;
    }

    /* display: 20x4 */
    void ReadDisplay()
    {
        const yaml_event_t& value = Scalar("display is the module's size, as 16x2 or 20x4");
        Place(CHIP_ITEM_DISPLAY, value.start_mark);
        if (!ParseLcdGeometry(std::string(Text(value)).c_str(), &m_wiring->display))
            Fail(value, "display is one of " + std::string(g_lcdGeometryNames) + ", not " + Describe(value));
    }

    uint8_t Pin(const yaml_event_t& value)
    {
        uint8_t pin = CHIP_NONE;
        ChipWiringFault fault;
        if (!ChipPinOf(std::string(Text(value)).c_str(), m_wiring->mcu, pin, fault))
            Fail(value, fault.message);
        return pin;
    }

    /* pins: {rs: PB0, e: PB1, d4: PD4, ...} */
    void ReadPins(const yaml_mark_t& mark)
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_MAPPING_START_EVENT)
            Fail(start,
                "pins is a map of the module's signals to the chip's pins, {rs: PB0, e: PB1, ...}, not "
                    + Describe(start));
        m_marks[CHIP_ITEM_WHOLE] = mark;
        for (;;) {
            const yaml_event_t& key = m_events.Next();
            if (key.type == YAML_MAPPING_END_EVENT)
                return;
            const uint8_t signal = IsScalar(key) ? ChipSignalOf(std::string(Text(key)).c_str()) : uint8_t{CHIP_NONE};
            if (signal == CHIP_NONE)
                Fail(key, "the module has no signal " + Describe(key) + ": rs, rw, e, backlight, d0-d7");
            if (m_placed[CHIP_ITEM_SIGNAL + signal])
                Fail(key, std::string(ChipSignalName(signal)) + " is given twice");
            const yaml_event_t& value = Scalar("a pin is written PB0-PB7, PC0-PC5, PD0-PD7, 0-13 or A0-A5");
            Place(CHIP_ITEM_SIGNAL + signal, value.start_mark);
            m_wiring->pins[signal] = Pin(value);
        }
    }

    /* A whole number, decimal or 0x hexadecimal; what says what it is. */
    unsigned long Whole(const yaml_event_t& value, const std::string& what)
    {
        const std::string text(Text(value));
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const char* digits = text.c_str() + (hex ? 2 : 0);
        char* end = nullptr;
        const unsigned long number = std::strtoul(digits, &end, hex ? 16 : 10);
        if (*digits < '0' || *digits > 'f' || *end != '\0' || number > 255)
            Fail(value, what + ", not " + Describe(value));
        return number;
    }

    void ReadAddress()
    {
        const yaml_event_t& value = Scalar("address is the backpack's 7-bit I2C address, as 0x27");
        Place(CHIP_ITEM_ADDRESS, value.start_mark);
        m_wiring->address
            = static_cast<uint8_t>(Whole(value, "address is the backpack's 7-bit I2C address (0x08-0x77)"));
    }

    /* bits: [rs, rw, e, backlight, d4, d5, d6, d7], P0 first; - for none. */
    void ReadBits(const yaml_mark_t& mark)
    {
        const yaml_event_t& start = m_events.Next();
        const std::string shape = "bits is the signal on each of the backpack's P0-P7, eight names (rs, rw, e, "
                                  "backlight, d4-d7, or - for none), P0 first";
        if (start.type != YAML_SEQUENCE_START_EVENT)
            Fail(start, shape + ", not " + Describe(start));
        m_marks[CHIP_ITEM_WHOLE] = mark;
        m_bitsMark = mark;
        m_bitsGiven = true;
        const yaml_mark_t listMark = start.start_mark;
        uint8_t bit = 0;
        for (;;) {
            const yaml_event_t& value = m_events.Next();
            if (value.type == YAML_SEQUENCE_END_EVENT)
                break;
            if (bit == 8)
                Fail(value, shape + ": a ninth");
            const bool none = IsNull(value) || (IsScalar(value) && Text(value) == "-");
            const uint8_t signal
                = IsScalar(value) && !none ? ChipSignalOf(std::string(Text(value)).c_str()) : uint8_t{CHIP_NONE};
            if (!none && signal == CHIP_NONE)
                Fail(value,
                    "P" + std::to_string(bit) + ": the module has no signal " + Describe(value)
                        + ": rs, rw, e, backlight, d4-d7, or - for none");
            if (signal != CHIP_NONE && !m_placed[CHIP_ITEM_SIGNAL + signal])
                Place(CHIP_ITEM_SIGNAL + signal, value.start_mark);
            else if (signal != CHIP_NONE)
                Fail(value, std::string(ChipSignalName(signal)) + " is on two of the backpack's bits");
            m_wiring->bits[bit++] = signal;
        }
        if (bit != 8)
            Fail(listMark, shape + ": " + std::to_string(bit) + " given");
    }

    void ReadReference()
    {
        const yaml_event_t& value = Scalar("reference is the ladder's voltage with no key held (AVcc), as 5");
        Place(CHIP_ITEM_REFERENCE, value.start_mark);
        m_wiring->referenceMv
            = Millivolts(value, "reference is the ladder's voltage with no key held (AVcc), 1.8 to 5.5 volts");
    }

    /* keys: {plus: PD2, start: {pin: D7, active: high}, ok: {adc: 0, volts: 3.1}} */
    void ReadKeys()
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_MAPPING_START_EVENT)
            Fail(start,
                "keys is a map of key names to a pin (PD2, 7) or {pin, active} or a ladder voltage ({adc, "
                "volts}), not "
                    + Describe(start));
        for (;;) {
            const yaml_event_t& name = m_events.Next();
            if (name.type == YAML_MAPPING_END_EVENT)
                return;
            const std::string written = IsScalar(name) ? std::string(Text(name)) : std::string();
            if (!ChipNameValid(written.c_str()))
                Fail(name, "a key's name is a letter, then letters, digits, _ or -, not " + Describe(name));
            ReadKey(written, name.start_mark);
        }
    }

    /* The next free key, named (a pad key by its own name) and placed. */
    ChipKeyWire& NewKey(const std::string& written, const yaml_mark_t& mark)
    {
        char canonical[CHIP_NAME_MAX];
        ChipKeyCanonical(written.c_str(), canonical);
        for (uint8_t k = 0; k < m_wiring->keyCount; ++k)
            if (std::string(m_wiring->keys[k].name) == canonical)
                Fail(mark,
                    written + " is given twice" + (written != canonical ? " (as " + std::string(canonical) + ")" : ""));
        if (m_wiring->keyCount == CHIP_KEYS_MAX)
            Fail(mark, "a wiring has at most " + std::to_string(CHIP_KEYS_MAX) + " keys");
        Place(CHIP_ITEM_KEY + m_wiring->keyCount, mark);
        ChipKeyWire& key = m_wiring->keys[m_wiring->keyCount++];
        std::snprintf(key.name, sizeof key.name, "%s", canonical);
        std::snprintf(key.label, sizeof key.label, "%s", written.c_str());
        return key;
    }

    /* A key's value: a pin, {pin, active} or {adc, volts}. */
    void ReadKey(const std::string& written, const yaml_mark_t& at)
    {
        const std::string shape = written
            + " is a pin to ground (PD2 or 7), {pin: 7, active: high} for a button to VCC, or a ladder voltage "
              "({adc: 0, volts: 0.5})";
        const yaml_event_t& value = m_events.Next();
        ChipKeyWire& wire = NewKey(written, value.start_mark);
        (void)at;
        if (IsScalar(value) && !IsNull(value)) {
            wire.pin = Pin(value);
            return;
        }
        if (value.type != YAML_MAPPING_START_EVENT)
            Fail(value, shape + ", not " + Describe(value));
        const yaml_mark_t mark = value.start_mark;
        bool haveAdc = false;
        bool haveVolts = false;
        bool havePin = false;
        bool haveActive = false;
        for (;;) {
            const yaml_event_t& part = m_events.Next();
            if (part.type == YAML_MAPPING_END_EVENT)
                break;
            const std::string name = IsScalar(part) ? std::string(Text(part)) : std::string();
            if (name == "adc" && !haveAdc) {
                wire.adc = Channel();
                haveAdc = true;
            } else if (name == "volts" && !haveVolts) {
                const yaml_event_t& volts = Scalar("volts is the ladder's voltage with the key held");
                wire.mv = Millivolts(volts, "volts is the ladder's voltage with the key held, 0 to 5.5");
                haveVolts = true;
            } else if (name == "pin" && !havePin) {
                wire.pin = Pin(Scalar("a pin is written PB0-PB7, PC0-PC5, PD0-PD7, 0-13 or A0-A5"));
                havePin = true;
            } else if (name == "active" && !haveActive) {
                const yaml_event_t& level = Scalar("active is low (a button to ground) or high (to VCC)");
                if (Text(level) != "low" && Text(level) != "high")
                    Fail(level, "active is low (a button to ground) or high (to VCC), not " + Describe(level));
                wire.activeHigh = Text(level) == "high";
                haveActive = true;
            } else {
                Fail(part, shape + ": " + Describe(part) + " is no part of it (or is given twice)");
            }
        }
        if (havePin && (haveAdc || haveVolts))
            Fail(mark, shape + ": a pin or a ladder voltage, not both");
        if (!havePin && (!haveAdc || !haveVolts))
            Fail(mark, shape + (haveActive ? ": active goes with pin" : ": a ladder voltage needs both adc and volts"));
        if (haveActive && !havePin)
            Fail(mark, shape + ": active goes with pin");
    }

    /* An ADC channel, 0-7 or A0-A5. */
    uint8_t Channel()
    {
        const std::string rule = "adc is the ADC channel, 0-7 (or A0-A5; 0-15 on a Mega)";
        const yaml_event_t& channel = Scalar(rule.c_str());
        std::string text(Text(channel));
        if (text.size() >= 2 && (text[0] == 'A' || text[0] == 'a'))
            text.erase(0, 1);
        const bool digits
            = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(text) > CHIP_ADC_CHANNELS - 1)
            Fail(channel, rule + ", not " + Describe(channel));
        return static_cast<uint8_t>(std::stoi(text)); /* the chip's own channels checked with the wiring */
    }

    /* A name as the map's key: a letter, then letters, digits, _ or -. */
    std::string PartName(const yaml_event_t& name, const char* what)
    {
        std::string written = IsScalar(name) ? std::string(Text(name)) : std::string();
        if (!ChipNameValid(written.c_str()))
            Fail(name, std::string(what) + "'s name is a letter, then letters, digits, _ or -, not " + Describe(name));
        return written;
    }

    /* encoders: {knob: {a: 2, b: 3, button: 4, steps: 4}} */
    void ReadEncoders()
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_MAPPING_START_EVENT)
            Fail(start, "encoders is a map of encoder names to {a, b, button, steps}, not " + Describe(start));
        for (;;) {
            const yaml_event_t& name = m_events.Next();
            if (name.type == YAML_MAPPING_END_EVENT)
                return;
            const std::string written = PartName(name, "an encoder");
            if (m_wiring->encoderCount == CHIP_ENCODERS_MAX)
                Fail(name, "a wiring has at most " + std::to_string(CHIP_ENCODERS_MAX) + " encoders");
            const yaml_event_t& map = m_events.Next();
            if (map.type != YAML_MAPPING_START_EVENT)
                Fail(map, written + " is {a: PIN, b: PIN, button: PIN, steps: 4}, not " + Describe(map));
            Place(CHIP_ITEM_ENCODER + m_wiring->encoderCount, map.start_mark);
            ChipEncoderWire& encoder = m_wiring->encoders[m_wiring->encoderCount++];
            std::snprintf(encoder.name, sizeof encoder.name, "%s", written.c_str());
            std::string seen;
            for (;;) {
                const yaml_event_t& part = m_events.Next();
                if (part.type == YAML_MAPPING_END_EVENT)
                    break;
                const std::string key = IsScalar(part) ? std::string(Text(part)) : std::string();
                const std::string mark = "|" + key + "|";
                if (seen.find(mark) != std::string::npos)
                    Fail(part, written + ": " + Quoted(key) + " is given twice");
                seen += mark;
                if (key == "a" || key == "b")
                    (key == "a" ? encoder.a : encoder.b)
                        = Pin(Scalar("a pin is written PB0-PB7, PC0-PC5, PD0-PD7, 0-13 or A0-A5"));
                else if (key == "button")
                    ReadKey(written, part.start_mark);
                else if (key == "steps") {
                    const yaml_event_t& steps = Scalar("steps is 4, 2 or 1 transitions a detent");
                    if (Text(steps) != "4" && Text(steps) != "2" && Text(steps) != "1")
                        Fail(steps, "steps is 4, 2 or 1 transitions a detent, not " + Describe(steps));
                    encoder.steps = static_cast<uint8_t>(Text(steps)[0] - '0');
                } else
                    Fail(part, written + ": an encoder has a, b, button and steps, not " + Describe(part));
            }
        }
    }

    /* keypads: {pad: {rows: [9, 8, 7, 6], cols: [5, 4, 3, 2], keys: ["123A", ...]}} */
    void ReadKeypads()
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_MAPPING_START_EVENT)
            Fail(start, "keypads is a map of keypad names to {rows, cols, keys}, not " + Describe(start));
        for (;;) {
            const yaml_event_t& name = m_events.Next();
            if (name.type == YAML_MAPPING_END_EVENT)
                return;
            const std::string written = PartName(name, "a keypad");
            if (m_wiring->keypadCount == CHIP_KEYPADS_MAX)
                Fail(name, "a wiring has at most " + std::to_string(CHIP_KEYPADS_MAX) + " keypads");
            const yaml_event_t& map = m_events.Next();
            if (map.type != YAML_MAPPING_START_EVENT)
                Fail(map, written + " is {rows: [PINS], cols: [PINS], keys: [ROWS OF LEGENDS]}, not " + Describe(map));
            const yaml_mark_t mark = map.start_mark;
            Place(CHIP_ITEM_KEYPAD + m_wiring->keypadCount, mark);
            ChipKeypadWire& pad = m_wiring->keypads[m_wiring->keypadCount++];
            std::snprintf(pad.name, sizeof pad.name, "%s", written.c_str());
            std::vector<std::string> legends;
            yaml_mark_t keysMark = mark;
            bool haveRows = false;
            bool haveCols = false;
            bool haveKeys = false;
            for (;;) {
                const yaml_event_t& part = m_events.Next();
                if (part.type == YAML_MAPPING_END_EVENT)
                    break;
                const std::string key = IsScalar(part) ? std::string(Text(part)) : std::string();
                if (key == "rows" && !haveRows) {
                    PinLines(written + "'s rows", pad.rows, pad.rowCount);
                    haveRows = true;
                } else if (key == "cols" && !haveCols) {
                    PinLines(written + "'s cols", pad.cols, pad.colCount);
                    haveCols = true;
                } else if (key == "keys" && !haveKeys) {
                    keysMark = part.start_mark;
                    legends = Strings(written + "'s keys are its rows of legends, as [\"123A\", \"456B\"]");
                    haveKeys = true;
                } else {
                    Fail(part, written + ": a keypad has rows, cols and keys (each once), not " + Describe(part));
                }
            }
            if (!haveRows || !haveCols || !haveKeys)
                Fail(mark, written + ": a keypad needs rows, cols and keys");
            if (legends.size() != pad.rowCount)
                Fail(keysMark,
                    written + ": " + std::to_string(pad.rowCount) + " rows of legends for its "
                        + std::to_string(pad.rowCount) + " rows, not " + std::to_string(legends.size()));
            for (uint8_t r = 0; r < pad.rowCount; ++r) {
                if (legends[r].size() != pad.colCount)
                    Fail(keysMark,
                        written + ": row " + std::to_string(r) + " of keys has " + std::to_string(legends[r].size())
                            + " legends for " + std::to_string(pad.colCount) + " columns");
                for (uint8_t c = 0; c < pad.colCount; ++c)
                    pad.legends[r][c] = legends[r][c];
            }
        }
    }

    /* A list of pins, into lines. */
    void PinLines(const std::string& what, uint8_t* lines, uint8_t& count)
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_SEQUENCE_START_EVENT)
            Fail(start, what + " is a list of pins, not " + Describe(start));
        count = 0;
        for (;;) {
            const yaml_event_t& value = m_events.Next();
            if (value.type == YAML_SEQUENCE_END_EVENT)
                break;
            if (count == CHIP_KEYPAD_LINES_MAX)
                Fail(value, what + ": at most " + std::to_string(CHIP_KEYPAD_LINES_MAX));
            if (!IsScalar(value) || IsNull(value))
                Fail(value, what + " is a list of pins, not " + Describe(value));
            lines[count++] = Pin(value);
        }
        if (count == 0)
            Fail(start, what + " is empty");
    }

    std::vector<std::string> Strings(const std::string& shape)
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_SEQUENCE_START_EVENT)
            Fail(start, shape + ", not " + Describe(start));
        std::vector<std::string> strings;
        for (;;) {
            const yaml_event_t& value = m_events.Next();
            if (value.type == YAML_SEQUENCE_END_EVENT)
                return strings;
            if (!IsScalar(value) || IsNull(value) || strings.size() == CHIP_KEYPAD_LINES_MAX)
                Fail(value, shape + ", not " + Describe(value));
            strings.emplace_back(Text(value));
        }
    }

    /* analog: {temp: {adc: 1, volts: 2.5}} */
    void ReadAnalog()
    {
        const yaml_event_t& start = m_events.Next();
        if (start.type != YAML_MAPPING_START_EVENT)
            Fail(start, "analog is a map of input names to {adc, volts}, not " + Describe(start));
        for (;;) {
            const yaml_event_t& name = m_events.Next();
            if (name.type == YAML_MAPPING_END_EVENT)
                return;
            const std::string written = PartName(name, "an analog input");
            if (m_wiring->analogCount == CHIP_ANALOGS_MAX)
                Fail(name, "a wiring has at most " + std::to_string(CHIP_ANALOGS_MAX) + " analog inputs");
            const yaml_event_t& map = m_events.Next();
            if (map.type != YAML_MAPPING_START_EVENT)
                Fail(map, written + " is {adc: 1, volts: 2.5}, not " + Describe(map));
            const yaml_mark_t mark = map.start_mark;
            Place(CHIP_ITEM_ANALOG + m_wiring->analogCount, mark);
            ChipAnalogWire& input = m_wiring->analogs[m_wiring->analogCount++];
            std::snprintf(input.name, sizeof input.name, "%s", written.c_str());
            bool haveAdc = false;
            bool haveVolts = false;
            for (;;) {
                const yaml_event_t& part = m_events.Next();
                if (part.type == YAML_MAPPING_END_EVENT)
                    break;
                const std::string key = IsScalar(part) ? std::string(Text(part)) : std::string();
                if (key == "adc" && !haveAdc) {
                    input.adc = Channel();
                    haveAdc = true;
                } else if (key == "volts" && !haveVolts) {
                    input.mv
                        = Millivolts(Scalar("volts is the input's voltage"), "volts is the input's voltage, 0 to 5.5");
                    haveVolts = true;
                } else {
                    Fail(part, written + ": an analog input has adc and volts (each once), not " + Describe(part));
                }
            }
            if (!haveAdc)
                Fail(mark, written + ": an analog input needs adc (its volts are 0 unless given)");
        }
    }

    EventReader m_events;
    const std::string& m_text;
    ChipWiring* m_wiring = nullptr;
    yaml_mark_t m_marks[CHIP_ITEM_COUNT] = {};
    bool m_placed[CHIP_ITEM_COUNT] = {};
    yaml_mark_t m_bitsMark = {};
    bool m_bitsGiven = false;
};

} // namespace

bool IsWiringFile(const std::string& value)
{
    return value.find('/') != std::string::npos || EndsWith(value, ".yaml") || EndsWith(value, ".yml")
        || IsDiagramFile(value);
}

bool ParseWiringFile(const std::string& text, ChipWiring& wiring, ScenarioFault& fault, uint8_t mcu, uint8_t fallback)
{
    wiring = ChipWiring();
    try {
        WiringReader reader(text);
        reader.Read(wiring, mcu, fallback);
    } catch (const FaultThrown& thrown) {
        fault = thrown.fault;
        return false;
    }
    return true;
}

bool WiringFileNamesMcu(const std::string& value)
{
    std::string text;
    std::string reason;
    std::string name;
    yaml_mark_t mark{};
    try {
        return IsWiringFile(value) && ReadRegularFile(value, text, reason) && FindMcu(text, name, mark);
    } catch (const FaultThrown&) {
        return false; /* the file's fault is said when it is read */
    }
}

bool CheckWiringName(const std::string& value, std::string& error)
{
    if (IsWiringFile(value))
        return true;
    std::string names;
    for (const char* name : CHIP_WIRINGS) {
        if (value == name)
            return true;
        names += names.empty() ? name : std::string(", ") + name;
    }
    error = "--wiring takes " + names + " or a wiring file (a path with a '/' or ending .yaml, .yml or .json), not '"
        + value + "'";
    return false;
}

bool ResolveChipWiring(const std::string& value, std::string& hostWiring, ChipWiring& wiring, std::string& error,
    uint8_t mcu, uint8_t fallback, DiagramNotes* notes)
{
    if (!IsWiringFile(value)) {
        hostWiring = value;
        if (!value.empty() && !CheckWiringName(value, error))
            return false;
        ChipWiringFault fault;
        const char* name = value.empty() ? CHIP_WIRINGS[0] : value.c_str();
        if (!ChipWiringNamed(name, mcu != CHIP_NONE ? mcu : fallback, wiring, fault)) {
            error = fault.message;
            return false;
        }
        /* The host knows the names on the ATmega328P; on another chip it
           gets the pins they come to there. */
        if (wiring.mcu != CHIP_MCU_ATMEGA328P) {
            char line[CHIP_WIRING_LINE_MAX];
            FormatChipWiring(wiring, line, sizeof line);
            hostWiring = line;
        }
        return true;
    }
    std::string text;
    std::string reason;
    ScenarioFault fault;
    DiagramNotes diagram;
    const bool isDiagram = IsDiagramFile(value);
    if (!ReadRegularFile(value, text, reason, isDiagram ? uint64_t{JSON_TEXT_MAX} : FILE_SIZE_MAX))
        fault = {0, 0, reason};
    else if (isDiagram ? ParseDiagramFile(text, wiring, diagram, fault, mcu)
                       : ParseWiringFile(text, wiring, fault, mcu, fallback)) {
        if (notes != nullptr) {
            *notes = diagram;
            for (std::string& warning : notes->warnings)
                warning.insert(0, value + ": warning: ");
        }
        char line[CHIP_WIRING_LINE_MAX];
        FormatChipWiring(wiring, line, sizeof line);
        hostWiring = line;
        return true;
    }
    error = FormatFault(value, fault);
    return false;
}
