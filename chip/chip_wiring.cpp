// The named wirings as tables, the check every wiring passes, and its one
// line of text for the chip host.
#include "chip/chip_wiring.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chip/chip_protocol.h"
#include "port/key_names.h"

namespace {

const char* const SIGNAL_NAMES[CHIP_SIGNAL_COUNT]
    = {"rs", "rw", "e", "backlight", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "e2"};
const char* const BUS_NAMES[CHIP_BUS_COUNT] = {"4", "8", "i2c"};
const char PORT_LETTERS[CHIP_PORT_COUNT + 1] = "ABCDEFGHJKL";

/* The fault, always false. */
__attribute__((format(printf, 3, 4))) bool Say(ChipWiringFault& fault, uint8_t item, const char* format, ...)
{
    fault.item = item;
    va_list args;
    va_start(args, format);
    vsnprintf(fault.message, sizeof fault.message, format, args);
    va_end(args);
    return false;
}

void Copy(char (&to)[CHIP_NAME_MAX], const char* from)
{
    snprintf(to, sizeof to, "%s", from);
}

/* Who holds each pin while a wiring is checked. */
class PinClaims {
public:
    explicit PinClaims(uint8_t mcu)
        : m_mcu(mcu)
    { }

    /** Take pin for item (named what); false with the fault if it is not a
        pin of the chip or is taken by another. A ladder's keys share its pin. */
    bool Claim(uint8_t pin, uint8_t item, const char* what, ChipWiringFault& fault, uint8_t ladder = CHIP_NONE)
    {
        char name[4];
        ChipPinName(pin, name);
        if (!ChipPinOnChip(m_mcu, pin))
            return Say(fault, item, "%s: pin %s is no I/O pin of the %s", what, name, ChipMcuAt(m_mcu).name);
        if (m_owner[pin][0] != '\0' && !(ladder != CHIP_NONE && m_ladder[pin] == ladder))
            return Say(fault, item, "%s: %s is wired to %s already", what, name, m_owner[pin]);
        snprintf(m_owner[pin], sizeof m_owner[pin], "%s", what);
        m_ladder[pin] = ladder;
        return true;
    }

private:
    uint8_t m_mcu;
    char m_owner[CHIP_PIN_COUNT][CHIP_NAME_MAX + 24] = {};
    uint8_t m_ladder[CHIP_PIN_COUNT] = {};
};

/* Every name a scenario can use, once: keys, legends, encoders, inputs. */
class NameClaims {
public:
    bool Claim(const char* name, uint8_t item, const char* what, ChipWiringFault& fault)
    {
        for (size_t i = 0; i < m_count; ++i)
            if (strcmp(m_names[i], name) == 0)
                return Say(fault, item, "%s '%s': the name is taken by %s already", what, name, m_whats[i]);
        if (m_count < sizeof m_names / sizeof m_names[0]) {
            Copy(m_names[m_count], name);
            m_whats[m_count++] = what;
        }
        return true;
    }

private:
    char m_names[CHIP_KEYS_MAX + CHIP_ENCODERS_MAX + CHIP_KEYPADS_MAX * 64 + CHIP_ANALOGS_MAX][CHIP_NAME_MAX] = {};
    const char* m_whats[sizeof m_names / sizeof m_names[0]] = {};
    size_t m_count = 0;
};

bool CheckParallel(const ChipWiring& wiring, PinClaims& claims, ChipWiringFault& fault)
{
    const bool eight = wiring.bus == CHIP_BUS_8BIT;
    const bool twoControllers = LcdGeometryControllers(wiring.display) == 2;
    if (twoControllers && wiring.pins[CHIP_E2] == CHIP_NONE)
        return Say(fault, CHIP_ITEM_DISPLAY,
            "no pin for e2: a 40x4 module has two controllers, e for rows 0 and 1, e2 for rows 2 and 3");
    if (!twoControllers && wiring.pins[CHIP_E2] != CHIP_NONE)
        return Say(fault, CHIP_ITEM_SIGNAL + CHIP_E2, "e2: only a 40x4 module has a second controller to enable");
    for (uint8_t s = 0; s < CHIP_SIGNAL_COUNT; ++s) {
        const uint8_t pin = wiring.pins[s];
        const bool low = s >= CHIP_D0 && s < CHIP_D0 + 4;
        if (s == CHIP_E2 && pin == CHIP_NONE)
            continue;
        if (pin == CHIP_NONE) {
            if (s == CHIP_RS || s == CHIP_E || (s >= CHIP_D0 && (eight || !low)))
                return Say(fault, CHIP_ITEM_WHOLE, "no pin for %s: the module's %s must be wired", SIGNAL_NAMES[s],
                    SIGNAL_NAMES[s]);
            continue;
        }
        if (low && !eight)
            return Say(fault, CHIP_ITEM_SIGNAL + s, "%s: a 4-bit bus has d4-d7 only (bus: parallel-8 for d0-d7)",
                SIGNAL_NAMES[s]);
        if (!claims.Claim(pin, CHIP_ITEM_SIGNAL + s, SIGNAL_NAMES[s], fault))
            return false;
    }
    return true;
}

bool CheckBackpack(const ChipWiring& wiring, PinClaims& claims, ChipWiringFault& fault)
{
    if (LcdGeometryControllers(wiring.display) == 2)
        return Say(fault, CHIP_ITEM_DISPLAY,
            "a 40x4 module needs two enables, e and e2, and a backpack has one: wire it to pins (bus: parallel-4)");
    for (uint8_t s = 0; s < CHIP_SIGNAL_COUNT; ++s)
        if (wiring.pins[s] != CHIP_NONE)
            return Say(fault, CHIP_ITEM_SIGNAL + s,
                "%s: on an I2C backpack the module's signals are the backpack's bits, not the chip's pins",
                SIGNAL_NAMES[s]);
    if (wiring.address < 0x08 || wiring.address > 0x77) {
        char address[8];
        snprintf(address, sizeof address, "0x%02X", wiring.address);
        return Say(fault, CHIP_ITEM_ADDRESS, "address %s is not a 7-bit device address (0x08-0x77)", address);
    }
    uint8_t seen[CHIP_SIGNAL_COUNT] = {};
    for (uint8_t bit = 0; bit < 8; ++bit) {
        const uint8_t s = wiring.bits[bit];
        if (s == CHIP_NONE)
            continue;
        if (s >= CHIP_SIGNAL_COUNT)
            return Say(fault, CHIP_ITEM_WHOLE, "the backpack's bit map names no signal of the module");
        if (s >= CHIP_D0 && s < CHIP_D0 + 4)
            return Say(fault, CHIP_ITEM_SIGNAL + s, "%s: a backpack drives the module's 4-bit bus, d4-d7 only",
                SIGNAL_NAMES[s]);
        if (s == CHIP_E2)
            return Say(fault, CHIP_ITEM_SIGNAL + s, "e2: a backpack drives one controller");
        if (seen[s]++ != 0)
            return Say(fault, CHIP_ITEM_SIGNAL + s, "%s is on two of the backpack's bits", SIGNAL_NAMES[s]);
    }
    static const uint8_t NEEDED[] = {CHIP_RS, CHIP_E, CHIP_D0 + 4, CHIP_D0 + 5, CHIP_D0 + 6, CHIP_D0 + 7};
    for (const uint8_t s : NEEDED)
        if (seen[s] == 0)
            return Say(fault, CHIP_ITEM_WHOLE, "the backpack's bits have no %s: the module's %s must be wired",
                SIGNAL_NAMES[s], SIGNAL_NAMES[s]);
    const ChipMcu& chip = ChipMcuAt(wiring.mcu);
    if (chip.sda == CHIP_NONE)
        return Say(fault, CHIP_ITEM_BUS, "an I2C backpack needs a TWI, and the %s has none", chip.name);
    return claims.Claim(chip.sda, CHIP_ITEM_BUS, "the backpack's SDA", fault)
        && claims.Claim(chip.scl, CHIP_ITEM_BUS, "the backpack's SCL", fault);
}

const char* const LADDER_NAMES[CHIP_ADC_CHANNELS] = {"the ladder on ADC0", "the ladder on ADC1", "the ladder on ADC2",
    "the ladder on ADC3", "the ladder on ADC4", "the ladder on ADC5", "the ladder on ADC6", "the ladder on ADC7",
    "the ladder on ADC8", "the ladder on ADC9", "the ladder on ADC10", "the ladder on ADC11", "the ladder on ADC12",
    "the ladder on ADC13", "the ladder on ADC14", "the ladder on ADC15"};

/* A channel takes the chip's pin for it; some (the 328P's ADC6, ADC7)
   have none. */
bool ClaimChannel(const ChipWiring& wiring, uint8_t adc, uint8_t item, const char* what, PinClaims& claims,
    ChipWiringFault& fault, uint8_t ladder = CHIP_NONE)
{
    const ChipMcu& chip = ChipMcuAt(wiring.mcu);
    if (adc >= chip.adcCount)
        return Say(fault, item, "%s: the %s has ADC0-ADC%u", what, chip.name, chip.adcCount - 1U);
    return chip.adcPins[adc] == CHIP_NONE || claims.Claim(chip.adcPins[adc], item, what, fault, ladder);
}

bool CheckKeys(const ChipWiring& wiring, PinClaims& claims, NameClaims& names, ChipWiringFault& fault)
{
    if (wiring.keyCount > CHIP_KEYS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u keys", unsigned{CHIP_KEYS_MAX});
    uint8_t channelUse[CHIP_ADC_CHANNELS] = {}; /* 1: a ladder */
    for (uint8_t k = 0; k < wiring.keyCount; ++k) {
        const ChipKeyWire& key = wiring.keys[k];
        const uint8_t item = CHIP_ITEM_KEY + k;
        if (!ChipNameValid(key.name))
            return Say(fault, item, "'%s' is no name for a key: a letter, then letters, digits, _ or -", key.name);
        if (!names.Claim(key.name, item, "key", fault))
            return false;
        if (key.pin == CHIP_NONE && key.adc == CHIP_NONE)
            return Say(fault, item, "%s: a key is a pin or a ladder voltage", key.name);
        if (key.pin != CHIP_NONE && key.adc != CHIP_NONE)
            return Say(fault, item, "%s: a key is a pin or a ladder voltage, not both", key.name);
        if (key.pin != CHIP_NONE && !claims.Claim(key.pin, item, key.name, fault))
            return false;
        if (key.adc == CHIP_NONE)
            continue;
        if (key.activeHigh)
            return Say(fault, item, "%s: a ladder key has a voltage, not an active level", key.name);
        if (key.mv >= wiring.referenceMv)
            return Say(fault, item,
                "%s: a key's ladder voltage must be below the reference, which it reads with no key held", key.name);
        if (!ClaimChannel(
                wiring, key.adc, item, LADDER_NAMES[key.adc < CHIP_ADC_CHANNELS ? key.adc : 0], claims, fault, key.adc))
            return false;
        channelUse[key.adc] = 1;
    }
    for (uint8_t a = 0; a < wiring.analogCount; ++a) {
        const ChipAnalogWire& input = wiring.analogs[a];
        const uint8_t item = CHIP_ITEM_ANALOG + a;
        if (a >= CHIP_ANALOGS_MAX)
            return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u analog inputs", unsigned{CHIP_ANALOGS_MAX});
        if (!ChipNameValid(input.name))
            return Say(
                fault, item, "'%s' is no name for an analog input: a letter, then letters, digits, _ or -", input.name);
        if (!names.Claim(input.name, item, "analog input", fault))
            return false;
        if (input.adc < CHIP_ADC_CHANNELS && channelUse[input.adc] != 0)
            return Say(fault, item, "%s: ADC%u carries a key ladder already", input.name, input.adc);
        if (input.mv > wiring.referenceMv)
            return Say(
                fault, item, "%s: %u mV is above the reference, %u mV", input.name, input.mv, wiring.referenceMv);
        if (!ClaimChannel(wiring, input.adc, item, input.name, claims, fault))
            return false;
        if (input.adc < CHIP_ADC_CHANNELS)
            channelUse[input.adc] = 2;
    }
    return true;
}

bool CheckEncoders(const ChipWiring& wiring, PinClaims& claims, ChipWiringFault& fault)
{
    if (wiring.encoderCount > CHIP_ENCODERS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u encoders", unsigned{CHIP_ENCODERS_MAX});
    for (uint8_t e = 0; e < wiring.encoderCount; ++e) {
        const ChipEncoderWire& encoder = wiring.encoders[e];
        const uint8_t item = CHIP_ITEM_ENCODER + e;
        if (!ChipNameValid(encoder.name))
            return Say(
                fault, item, "'%s' is no name for an encoder: a letter, then letters, digits, _ or -", encoder.name);
        if (encoder.a == CHIP_NONE || encoder.b == CHIP_NONE)
            return Say(fault, item, "%s: an encoder needs both a and b", encoder.name);
        if (encoder.steps != 1 && encoder.steps != 2 && encoder.steps != 4)
            return Say(fault, item, "%s: steps is 4, 2 or 1 transitions a detent, not %u", encoder.name, encoder.steps);
        char a[CHIP_NAME_MAX + 4];
        char b[CHIP_NAME_MAX + 4];
        snprintf(a, sizeof a, "%s's a", encoder.name);
        snprintf(b, sizeof b, "%s's b", encoder.name);
        if (!claims.Claim(encoder.a, item, a, fault) || !claims.Claim(encoder.b, item, b, fault))
            return false;
    }
    return true;
}

bool CheckKeypads(const ChipWiring& wiring, PinClaims& claims, NameClaims& names, ChipWiringFault& fault)
{
    if (wiring.keypadCount > CHIP_KEYPADS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u keypads", unsigned{CHIP_KEYPADS_MAX});
    for (uint8_t p = 0; p < wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = wiring.keypads[p];
        const uint8_t item = CHIP_ITEM_KEYPAD + p;
        if (!ChipNameValid(pad.name))
            return Say(fault, item, "'%s' is no name for a keypad: a letter, then letters, digits, _ or -", pad.name);
        if (!names.Claim(pad.name, item, "keypad", fault))
            return false;
        if (pad.rowCount == 0 || pad.colCount == 0 || pad.rowCount > CHIP_KEYPAD_LINES_MAX
            || pad.colCount > CHIP_KEYPAD_LINES_MAX)
            return Say(
                fault, item, "%s: a keypad has 1 to %u rows and columns", pad.name, unsigned{CHIP_KEYPAD_LINES_MAX});
        for (uint8_t line = 0; line < pad.rowCount + pad.colCount; ++line) {
            const bool row = line < pad.rowCount;
            char what[CHIP_NAME_MAX + 16];
            snprintf(
                what, sizeof what, "%s's %s %u", pad.name, row ? "row" : "column", row ? line : line - pad.rowCount);
            if (!claims.Claim(row ? pad.rows[line] : pad.cols[line - pad.rowCount], item, what, fault))
                return false;
        }
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            for (uint8_t c = 0; c < pad.colCount; ++c) {
                const char legend[2] = {pad.legends[r][c], '\0'};
                if (legend[0] <= ' ' || legend[0] > '~' || legend[0] == ',')
                    return Say(fault, item, "%s: each key's legend is one printable character, not at row %u col %u",
                        pad.name, r, c);
                if (!names.Claim(legend, item, "a keypad's key", fault))
                    return false;
            }
    }
    return true;
}

/* "name=value" into its two halves; false if there is no '='. */
bool Split(char* token, char*& value)
{
    char* equals = strchr(token, '=');
    if (equals == nullptr)
        return false;
    *equals = '\0';
    value = equals + 1;
    return true;
}

bool Number(const char* text, unsigned long max, unsigned long& value)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    value = strtoul(text, &end, 10);
    return *end == '\0' && value <= max;
}

/* The comma-separated fields of value, at most count; how many there were. */
size_t Fields(char* value, char** fields, size_t count)
{
    size_t n = 0;
    for (char* field = strsep(&value, ","); field != nullptr; field = strsep(&value, ",")) {
        if (n == count)
            return count + 1;
        fields[n++] = field;
    }
    return n;
}

/* "adcN:MV" */
bool Ladder(const char* text, uint8_t& adc, uint16_t& mv)
{
    char copy[24];
    snprintf(copy, sizeof copy, "%s", text);
    char* colon = strchr(copy, ':');
    unsigned long channel = 0;
    unsigned long millivolts = 0;
    if (strncmp(copy, "adc", 3) != 0 || colon == nullptr)
        return false;
    *colon = '\0';
    if (!Number(copy + 3, CHIP_ADC_CHANNELS - 1, channel) || !Number(colon + 1, 65535, millivolts))
        return false;
    adc = static_cast<uint8_t>(channel);
    mv = static_cast<uint16_t>(millivolts);
    return true;
}

bool LinePin(const char* text, uint8_t mcu, uint8_t& pin, ChipWiringFault& fault, uint8_t item)
{
    if (ChipPinOf(text, mcu, pin, fault))
        return true;
    fault.item = item;
    return false;
}

/* key=NAME,LABEL,PIN[,high] or key=NAME,LABEL,adcN:MV */
bool ParseKeyToken(char* value, ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.keyCount == CHIP_KEYS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u keys", unsigned{CHIP_KEYS_MAX});
    const uint8_t item = CHIP_ITEM_KEY + wiring.keyCount;
    ChipKeyWire& key = wiring.keys[wiring.keyCount++];
    char* fields[4];
    const size_t count = Fields(value, fields, 4);
    if (count < 3 || count > 4 || (count == 4 && strcmp(fields[3], "high") != 0) || strlen(fields[0]) >= CHIP_NAME_MAX
        || strlen(fields[1]) >= CHIP_NAME_MAX)
        return Say(fault, item, "key is NAME,LABEL,PIN[,high] or NAME,LABEL,adcN:MV");
    Copy(key.name, fields[0]);
    Copy(key.label, fields[1]);
    key.activeHigh = count == 4;
    if (strncmp(fields[2], "adc", 3) == 0)
        return Ladder(fields[2], key.adc, key.mv) || Say(fault, item, "%s: adcN:MV, not '%s'", key.name, fields[2]);
    return LinePin(fields[2], wiring.mcu, key.pin, fault, item);
}

/* encoder=NAME,A,B,STEPS */
bool ParseEncoderToken(char* value, ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.encoderCount == CHIP_ENCODERS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u encoders", unsigned{CHIP_ENCODERS_MAX});
    const uint8_t item = CHIP_ITEM_ENCODER + wiring.encoderCount;
    ChipEncoderWire& encoder = wiring.encoders[wiring.encoderCount++];
    char* fields[4];
    unsigned long steps = 0;
    if (Fields(value, fields, 4) != 4 || strlen(fields[0]) >= CHIP_NAME_MAX || !Number(fields[3], 255, steps))
        return Say(fault, item, "encoder is NAME,A,B,STEPS");
    Copy(encoder.name, fields[0]);
    encoder.steps = static_cast<uint8_t>(steps);
    return LinePin(fields[1], wiring.mcu, encoder.a, fault, item)
        && LinePin(fields[2], wiring.mcu, encoder.b, fault, item);
}

/* The pins of "PB1.PB0.PD7", into lines; false if more than fit. */
bool PinList(char* text, uint8_t mcu, uint8_t* lines, uint8_t& count, ChipWiringFault& fault, uint8_t item)
{
    count = 0;
    for (char* name = strsep(&text, "."); name != nullptr; name = strsep(&text, ".")) {
        if (count == CHIP_KEYPAD_LINES_MAX)
            return Say(fault, item, "a keypad has at most %u rows and columns", unsigned{CHIP_KEYPAD_LINES_MAX});
        if (!LinePin(name, mcu, lines[count++], fault, item))
            return false;
    }
    return true;
}

/* keypad=NAME,ROWS,COLS,LEGENDS: pins joined by '.', legends row by row */
bool ParseKeypadToken(char* value, ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.keypadCount == CHIP_KEYPADS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u keypads", unsigned{CHIP_KEYPADS_MAX});
    const uint8_t item = CHIP_ITEM_KEYPAD + wiring.keypadCount;
    ChipKeypadWire& pad = wiring.keypads[wiring.keypadCount++];
    char* fields[4];
    if (Fields(value, fields, 4) != 4 || strlen(fields[0]) >= CHIP_NAME_MAX)
        return Say(fault, item, "keypad is NAME,ROWS,COLS,LEGENDS");
    Copy(pad.name, fields[0]);
    if (!PinList(fields[1], wiring.mcu, pad.rows, pad.rowCount, fault, item)
        || !PinList(fields[2], wiring.mcu, pad.cols, pad.colCount, fault, item))
        return false;
    if (strlen(fields[3]) != size_t{pad.rowCount} * pad.colCount)
        return Say(fault, item, "%s: one legend for each of its %u keys", pad.name, pad.rowCount * pad.colCount);
    for (uint8_t r = 0; r < pad.rowCount; ++r)
        for (uint8_t c = 0; c < pad.colCount; ++c)
            pad.legends[r][c] = fields[3][r * pad.colCount + c];
    return true;
}

/* analog=NAME,ADC,MV */
bool ParseAnalogToken(char* value, ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.analogCount == CHIP_ANALOGS_MAX)
        return Say(fault, CHIP_ITEM_WHOLE, "a wiring has at most %u analog inputs", unsigned{CHIP_ANALOGS_MAX});
    const uint8_t item = CHIP_ITEM_ANALOG + wiring.analogCount;
    ChipAnalogWire& input = wiring.analogs[wiring.analogCount++];
    char* fields[3];
    unsigned long adc = 0;
    unsigned long mv = 0;
    if (Fields(value, fields, 3) != 3 || strlen(fields[0]) >= CHIP_NAME_MAX
        || !Number(fields[1], CHIP_ADC_CHANNELS - 1, adc) || !Number(fields[2], 65535, mv))
        return Say(fault, item, "analog is NAME,ADC,MV");
    Copy(input.name, fields[0]);
    input.adc = static_cast<uint8_t>(adc);
    input.mv = static_cast<uint16_t>(mv);
    return true;
}

bool ParseToken(char* token, ChipWiring& wiring, ChipWiringFault& fault)
{
    char* value = nullptr;
    if (!Split(token, value))
        return Say(fault, CHIP_ITEM_WHOLE, "'%s' is no name=value", token);
    unsigned long number = 0;
    const uint8_t signal = ChipSignalOf(token);
    if (strcmp(token, "mcu") == 0) {
        /* first on the line, so that the pins after it are the chip's */
        wiring.mcu = ChipMcuOf(value);
        return wiring.mcu != CHIP_NONE || Say(fault, CHIP_ITEM_WHOLE, "no chip is named '%s'", value);
    }
    if (strcmp(token, "bus") == 0) {
        for (uint8_t b = 0; b < CHIP_BUS_COUNT; ++b)
            if (strcmp(value, BUS_NAMES[b]) == 0) {
                wiring.bus = b;
                return true;
            }
        return Say(fault, CHIP_ITEM_BUS, "bus is 4, 8 or i2c, not '%s'", value);
    }
    if (strcmp(token, "address") == 0) {
        if (!Number(value, 255, number))
            return Say(fault, CHIP_ITEM_ADDRESS, "address is a number, not '%s'", value);
        wiring.address = static_cast<uint8_t>(number);
        return true;
    }
    if (strcmp(token, "display") == 0) {
        if (!ParseLcdGeometry(value, &wiring.display))
            return Say(fault, CHIP_ITEM_DISPLAY, "display is one of %s, not '%s'", g_lcdGeometryNames, value);
        return true;
    }
    if (strcmp(token, "reference") == 0) {
        if (!Number(value, 65535, number))
            return Say(fault, CHIP_ITEM_REFERENCE, "reference is in mV, not '%s'", value);
        wiring.referenceMv = static_cast<uint16_t>(number);
        return true;
    }
    if (strcmp(token, "bits") == 0) {
        uint8_t bit = 0;
        char* rest = value;
        for (char* name = strsep(&rest, ","); name != nullptr; name = strsep(&rest, ","), ++bit) {
            const uint8_t s = strcmp(name, "-") == 0 ? uint8_t{CHIP_NONE} : ChipSignalOf(name);
            if (bit >= 8 || (s == CHIP_NONE && strcmp(name, "-") != 0))
                return Say(fault, CHIP_ITEM_WHOLE, "bits is eight signals or -, P0 first");
            wiring.bits[bit] = s;
        }
        return bit == 8 || Say(fault, CHIP_ITEM_WHOLE, "bits is eight signals or -, P0 first");
    }
    if (signal != CHIP_NONE)
        return LinePin(value, wiring.mcu, wiring.pins[signal], fault, static_cast<uint8_t>(CHIP_ITEM_SIGNAL + signal));
    if (strcmp(token, "key") == 0)
        return ParseKeyToken(value, wiring, fault);
    if (strcmp(token, "encoder") == 0)
        return ParseEncoderToken(value, wiring, fault);
    if (strcmp(token, "keypad") == 0)
        return ParseKeypadToken(value, wiring, fault);
    if (strcmp(token, "analog") == 0)
        return ParseAnalogToken(value, wiring, fault);
    return Say(fault, CHIP_ITEM_WHOLE, "no such part of a wiring: '%s'", token);
}

/* Appends to a line of a fixed size, never past its end. */
class LineWriter {
public:
    LineWriter(char* text, size_t size)
        : m_text(text)
        , m_size(size)
    {
        if (size != 0)
            text[0] = '\0';
    }

    __attribute__((format(printf, 2, 3))) void Add(const char* format, ...)
    {
        if (m_used >= m_size)
            return;
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(m_text + m_used, m_size - m_used, format, args);
        va_end(args);
        if (written > 0)
            m_used += static_cast<size_t>(written);
    }

    void AddPin(uint8_t pin)
    {
        char name[4];
        ChipPinName(pin, name);
        Add("%s", name);
    }

private:
    char* m_text;
    size_t m_size;
    size_t m_used = 0;
};

void AddKey(ChipWiring& wiring, const char* name, const char* label, uint8_t pin, uint8_t adc, uint16_t mv)
{
    ChipKeyWire& key = wiring.keys[wiring.keyCount++];
    Copy(key.name, name);
    Copy(key.label, label);
    key.pin = pin;
    key.adc = adc;
    key.mv = mv;
}

/* A chip's pins by port, "PB0-PB7, PC0-PC5 and PD0-PD7": each port's
   I/O bits are one run from bit 0. */
void PortRanges(const ChipMcu& chip, char* text, size_t size)
{
    LineWriter line(text, size);
    uint8_t ports[CHIP_PORT_COUNT];
    uint8_t count = 0;
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port)
        if (chip.ioPins[port] != 0)
            ports[count++] = port;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t top = 7;
        while (((chip.ioPins[ports[i]] >> top) & 1) == 0)
            --top;
        const char letter = ChipPortLetter(ports[i]);
        line.Add("%sP%c0-P%c%u", i == 0 ? "" : i + 1 == count ? " and " : ", ", letter, letter, top);
    }
}

} // namespace

bool ChipWiringNamed(const char* name, uint8_t mcu, ChipWiring& wiring, ChipWiringFault& fault)
{
    wiring = ChipWiring();
    wiring.mcu = mcu;
    const bool shield = strcmp(name, CHIP_WIRINGS[0]) == 0;
    if (!shield && strcmp(name, CHIP_WIRINGS[1]) != 0 && strcmp(name, CHIP_WIRINGS[2]) != 0)
        return Say(fault, CHIP_ITEM_WHOLE, "no wiring is named '%s'", name);
    /* A shield's or a board's pins are where the Arduino numbers put them,
       on an Uno as on a Mega. */
    const ChipMcu& chip = ChipMcuAt(mcu);
    if (chip.arduino == nullptr)
        return Say(fault, CHIP_ITEM_WHOLE,
            "%s is wired by an Arduino board's pin numbers, and the %s has none: give a wiring file with its pins",
            name, chip.name);
    const auto digital = [&chip](uint8_t number) { return chip.arduino[number]; };
    if (shield) {
        wiring.bus = CHIP_BUS_4BIT;
        wiring.pins[CHIP_RS] = digital(8);
        wiring.pins[CHIP_E] = digital(9);
        wiring.pins[CHIP_LIGHT] = digital(10);
        for (uint8_t d = 4; d < 8; ++d)
            wiring.pins[CHIP_D0 + d] = digital(d);
        /* one ladder on A0 (ADC0), in mV with each key alone held; the
           labels the shield prints beside its keys */
        const uint16_t ladder[PAD_KEY_COUNT] = {500, 1250, 0, 3100, 2000};
        const char* const labels[PAD_KEY_COUNT] = {"Up", "Down", "Right", "Select", "Left"};
        for (uint8_t k = 0; k < PAD_KEY_COUNT; ++k)
            AddKey(wiring, PAD_KEYS[k].name, labels[k], CHIP_NONE, 0, ladder[k]);
        return CheckChipWiring(wiring, fault);
    }
    wiring.bus = CHIP_BUS_I2C;
    wiring.address = name[6] == '2' ? 0x27 : 0x3F;
    memcpy(wiring.bits, CHIP_BACKPACK_BITS, sizeof wiring.bits);
    for (uint8_t k = 0; k < PAD_KEY_COUNT; ++k) /* buttons to ground on D2-D6 */
        AddKey(wiring, PAD_KEYS[k].name, PAD_KEYS[k].name, digital(static_cast<uint8_t>(2 + k)), CHIP_NONE, 0);
    return CheckChipWiring(wiring, fault);
}

bool CheckChipWiring(const ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.bus >= CHIP_BUS_COUNT)
        return Say(fault, CHIP_ITEM_BUS, "the bus is parallel-4, parallel-8 or i2c");
    if (wiring.referenceMv < 1800 || wiring.referenceMv > 5500)
        return Say(fault, CHIP_ITEM_REFERENCE, "the reference is the chip's AVcc, 1.8 V to 5.5 V");
    if (wiring.mcu >= CHIP_MCU_COUNT)
        return Say(fault, CHIP_ITEM_WHOLE, "the wiring names no chip of ours");
    PinClaims claims(wiring.mcu);
    NameClaims names;
    const bool bus
        = wiring.bus == CHIP_BUS_I2C ? CheckBackpack(wiring, claims, fault) : CheckParallel(wiring, claims, fault);
    if (!bus || !CheckKeys(wiring, claims, names, fault) || !CheckEncoders(wiring, claims, fault)
        || !CheckKeypads(wiring, claims, names, fault))
        return false;
    /* an encoder's push is the key of its name; else the name is its own */
    for (uint8_t e = 0; e < wiring.encoderCount; ++e) {
        bool pushed = false;
        for (uint8_t k = 0; k < wiring.keyCount; ++k)
            pushed = pushed || strcmp(wiring.keys[k].name, wiring.encoders[e].name) == 0;
        if (!pushed && !names.Claim(wiring.encoders[e].name, CHIP_ITEM_ENCODER + e, "encoder", fault))
            return false;
        for (uint8_t other = 0; other < e; ++other)
            if (strcmp(wiring.encoders[other].name, wiring.encoders[e].name) == 0)
                return Say(fault, CHIP_ITEM_ENCODER + e, "encoder '%s': the name is taken by encoder already",
                    wiring.encoders[e].name);
    }
    return true;
}

void FormatChipWiring(const ChipWiring& wiring, char* text, size_t size)
{
    LineWriter line(text, size);
    if (wiring.mcu != CHIP_MCU_ATMEGA328P)
        line.Add("mcu=%s ", ChipMcuAt(wiring.mcu).simavr);
    line.Add("bus=%s reference=%u", BUS_NAMES[wiring.bus < CHIP_BUS_COUNT ? wiring.bus : 0], wiring.referenceMv);
    char display[LCD_GEOMETRY_NAME_MAX];
    LcdGeometryName(wiring.display, display);
    if (!LcdGeometrySame(wiring.display, LCD_GEOMETRY_16X2))
        line.Add(" display=%s", display);
    for (uint8_t s = 0; s < CHIP_SIGNAL_COUNT; ++s) {
        if (wiring.pins[s] == CHIP_NONE)
            continue;
        line.Add(" %s=", SIGNAL_NAMES[s]);
        line.AddPin(wiring.pins[s]);
    }
    if (wiring.bus == CHIP_BUS_I2C) {
        line.Add(" address=%u", wiring.address);
        for (uint8_t bit = 0; bit < 8; ++bit) {
            const uint8_t s = wiring.bits[bit];
            line.Add(bit == 0 ? " bits=%s" : ",%s", s < CHIP_SIGNAL_COUNT ? SIGNAL_NAMES[s] : "-");
        }
    }
    for (uint8_t k = 0; k < wiring.keyCount && k < CHIP_KEYS_MAX; ++k) {
        const ChipKeyWire& key = wiring.keys[k];
        line.Add(" key=%s,%s,", key.name, key.label[0] != '\0' ? key.label : key.name);
        if (key.adc != CHIP_NONE)
            line.Add("adc%u:%u", key.adc, key.mv);
        else
            line.AddPin(key.pin);
        if (key.activeHigh)
            line.Add(",high");
    }
    for (uint8_t e = 0; e < wiring.encoderCount && e < CHIP_ENCODERS_MAX; ++e) {
        const ChipEncoderWire& encoder = wiring.encoders[e];
        line.Add(" encoder=%s,", encoder.name);
        line.AddPin(encoder.a);
        line.Add(",");
        line.AddPin(encoder.b);
        line.Add(",%u", encoder.steps);
    }
    for (uint8_t p = 0; p < wiring.keypadCount && p < CHIP_KEYPADS_MAX; ++p) {
        const ChipKeypadWire& pad = wiring.keypads[p];
        line.Add(" keypad=%s,", pad.name);
        for (uint8_t line_ = 0; line_ < pad.rowCount + pad.colCount; ++line_) {
            if (line_ == pad.rowCount)
                line.Add(",");
            else if (line_ != 0)
                line.Add(".");
            line.AddPin(line_ < pad.rowCount ? pad.rows[line_] : pad.cols[line_ - pad.rowCount]);
        }
        line.Add(",");
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            for (uint8_t c = 0; c < pad.colCount; ++c)
                line.Add("%c", pad.legends[r][c]);
    }
    for (uint8_t a = 0; a < wiring.analogCount && a < CHIP_ANALOGS_MAX; ++a)
        line.Add(" analog=%s,%u,%u", wiring.analogs[a].name, wiring.analogs[a].adc, wiring.analogs[a].mv);
}

bool ParseChipWiring(const char* text, ChipWiring& wiring, ChipWiringFault& fault)
{
    wiring = ChipWiring();
    char line[CHIP_WIRING_LINE_MAX];
    if (strlen(text) >= sizeof line)
        return Say(fault, CHIP_ITEM_WHOLE, "the wiring's line is too long");
    snprintf(line, sizeof line, "%s", text);
    char* rest = line;
    for (char* token = strsep(&rest, " "); token != nullptr; token = strsep(&rest, " "))
        if (*token != '\0' && !ParseToken(token, wiring, fault))
            return false;
    return CheckChipWiring(wiring, fault);
}

char ChipPortLetter(uint8_t port)
{
    return port < CHIP_PORT_COUNT ? PORT_LETTERS[port] : '\0';
}

uint8_t ChipPortOf(char letter)
{
    const char* at = letter != '\0' ? strchr(PORT_LETTERS, letter & ~0x20) : nullptr;
    return at != nullptr ? static_cast<uint8_t>(at - PORT_LETTERS) : uint8_t{CHIP_NONE};
}

bool ChipPinOnChip(uint8_t mcu, uint8_t pin)
{
    return pin < CHIP_PIN_COUNT && ((ChipMcuAt(mcu).ioPins[pin / 8] >> (pin % 8)) & 1) != 0;
}

bool ChipLedPin(const ChipWiring& wiring, uint8_t& pin)
{
    ChipWiringFault fault;
    return ChipPinOf("13", wiring.mcu, pin, fault);
}

bool ChipPinOf(const char* name, uint8_t mcu, uint8_t& pin, ChipWiringFault& fault)
{
    const ChipMcu& chip = ChipMcuAt(mcu);
    char ports[120];
    PortRanges(chip, ports, sizeof ports);
    const size_t length = strlen(name);
    /* the board's numbers: 13 or D13, A0 for the analog pins */
    const bool analog = name[0] == 'A' || name[0] == 'a';
    const char* digits = name + (analog || name[0] == 'D' || name[0] == 'd' ? 1 : 0);
    unsigned long number = 0;
    if (*digits >= '0' && *digits <= '9' && strlen(digits) <= 2 && Number(digits, 99, number)
        && (name[0] != 'p' && name[0] != 'P')) {
        if (chip.arduino == nullptr)
            return Say(fault, CHIP_ITEM_WHOLE,
                "no pin %s on the %s: no one Arduino board numbers its pins, so they are written by port, %s", name,
                chip.name, ports);
        const unsigned analogs = chip.arduinoCount - chip.arduinoA0;
        if (analog && number >= analogs)
            return Say(fault, CHIP_ITEM_WHOLE, "the %s has no pin %s: its analog pins are A0-A%u", chip.board, name,
                analogs - 1);
        if (!analog && number >= chip.arduinoCount)
            return Say(fault, CHIP_ITEM_WHOLE, "the %s has no pin %s: its pins are 0-%u and A0-A%u (%u-%u)", chip.board,
                name, chip.arduinoA0 - 1U, analogs - 1, unsigned{chip.arduinoA0}, chip.arduinoCount - 1U);
        pin = chip.arduino[analog ? number + chip.arduinoA0 : number];
        return true;
    }
    const uint8_t port = length == 3 ? ChipPortOf(name[1]) : uint8_t{CHIP_NONE};
    if ((name[0] != 'P' && name[0] != 'p') || port == CHIP_NONE || name[2] < '0' || name[2] > '7') {
        if (chip.arduino == nullptr)
            return Say(fault, CHIP_ITEM_WHOLE, "'%s' is no pin: a pin of the %s is written %s", name, chip.name, ports);
        return Say(fault, CHIP_ITEM_WHOLE,
            "'%s' is no pin: a pin is written %s, or as the %s numbers it, 0-%u or A0-A%u", name, ports, chip.board,
            chip.arduinoA0 - 1U, chip.arduinoCount - chip.arduinoA0 - 1U);
    }
    pin = static_cast<uint8_t>(port * 8 + (name[2] - '0'));
    if (pin == chip.reset)
        return Say(fault, CHIP_ITEM_WHOLE, "%s is the chip's reset, no I/O pin", name);
    if (!ChipPinOnChip(mcu, pin))
        return Say(fault, CHIP_ITEM_WHOLE, "the %s has no pin %s: its pins are %s", chip.name, name, ports);
    return true;
}

void ChipPinName(uint8_t pin, char name[4])
{
    if (pin >= CHIP_PIN_COUNT) {
        memcpy(name, "--", 3);
        return;
    }
    name[0] = 'P';
    name[1] = ChipPortLetter(pin / 8);
    name[2] = static_cast<char>('0' + pin % 8);
    name[3] = '\0';
}

uint8_t ChipSignalOf(const char* name)
{
    for (uint8_t s = 0; s < CHIP_SIGNAL_COUNT; ++s)
        if (strcmp(name, SIGNAL_NAMES[s]) == 0)
            return s;
    return CHIP_NONE;
}

const char* ChipSignalName(uint8_t signal)
{
    return signal < CHIP_SIGNAL_COUNT ? SIGNAL_NAMES[signal] : "-";
}

bool ChipNameValid(const char* name)
{
    const size_t length = strlen(name);
    if (length == 0 || length >= CHIP_NAME_MAX)
        return false;
    if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        return false;
    for (size_t i = 1; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

void ChipKeyCanonical(const char* name, char canonical[CHIP_NAME_MAX])
{
    const PadKey* pad = PadKeyNamed(name, strlen(name));
    snprintf(canonical, CHIP_NAME_MAX, "%s", pad != nullptr ? pad->name : name);
}

uint8_t ChipPressableCount(const ChipWiring& wiring)
{
    unsigned count = wiring.keyCount;
    for (uint8_t p = 0; p < wiring.keypadCount; ++p)
        count += unsigned{wiring.keypads[p].rowCount} * wiring.keypads[p].colCount;
    return static_cast<uint8_t>(count < 255 ? count : 255);
}

void ChipPressableName(const ChipWiring& wiring, uint8_t i, char name[CHIP_NAME_MAX])
{
    name[0] = '\0';
    if (i < wiring.keyCount) {
        snprintf(name, CHIP_NAME_MAX, "%s", wiring.keys[i].name);
        return;
    }
    unsigned at = i - wiring.keyCount;
    for (uint8_t p = 0; p < wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = wiring.keypads[p];
        const unsigned keys = unsigned{pad.rowCount} * pad.colCount;
        if (at < keys) {
            name[0] = pad.legends[at / pad.colCount][at % pad.colCount];
            name[1] = '\0';
            return;
        }
        at -= keys;
    }
}

uint8_t ChipPressableOf(const ChipWiring& wiring, const char* name)
{
    char canonical[CHIP_NAME_MAX];
    ChipKeyCanonical(name, canonical);
    const uint8_t count = ChipPressableCount(wiring);
    for (uint8_t i = 0; i < count; ++i) {
        char pressable[CHIP_NAME_MAX];
        ChipPressableName(wiring, i, pressable);
        if (strcmp(pressable, name) == 0 || strcmp(pressable, canonical) == 0)
            return i;
    }
    return CHIP_NONE;
}

uint8_t ChipEncoderOf(const ChipWiring& wiring, const char* name)
{
    for (uint8_t e = 0; e < wiring.encoderCount; ++e)
        if (strcmp(wiring.encoders[e].name, name) == 0)
            return e;
    return CHIP_NONE;
}

uint8_t ChipAnalogOf(const ChipWiring& wiring, const char* name)
{
    for (uint8_t a = 0; a < wiring.analogCount; ++a)
        if (strcmp(wiring.analogs[a].name, name) == 0)
            return a;
    return CHIP_NONE;
}
