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

/* A wiring's keys are the pad's, in its order: ChipKey indexes PAD_KEYS. */
constexpr const PadKey* KEY_NAMES = PAD_KEYS;
static_assert(PAD_KEY_COUNT == CHIP_KEY_COUNT && PAD_KEYS[CHIP_KEY_PLUS].code == KEY_PLUS
        && PAD_KEYS[CHIP_KEY_MINUS].code == KEY_MINUS && PAD_KEYS[CHIP_KEY_SWITCH].code == KEY_SWITCH
        && PAD_KEYS[CHIP_KEY_OK].code == KEY_OK && PAD_KEYS[CHIP_KEY_CANCEL].code == KEY_CANCEL,
    "ChipKey follows PAD_KEYS");

constexpr uint8_t Pin(char port, uint8_t bit)
{
    return static_cast<uint8_t>((port - 'B') * 8 + bit);
}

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

/* Who holds each pin while a wiring is checked. */
class PinClaims {
public:
    /** Take pin for item (named what); false with the fault if it is not a
        pin of the chip or is taken by another. A ladder's keys share its pin. */
    bool Claim(uint8_t pin, uint8_t item, const char* what, ChipWiringFault& fault, uint8_t ladder = CHIP_NONE)
    {
        char name[4];
        ChipPinName(pin, name);
        if (pin >= CHIP_PORTS * 8 || pin == CHIP_RESET_PIN || pin == Pin('C', 7))
            return Say(fault, item, "%s: pin %s is no I/O pin of the ATmega328P", what, name);
        if (m_owner[pin] != nullptr && !(ladder != CHIP_NONE && m_ladder[pin] == ladder))
            return Say(fault, item, "%s: %s is wired to %s already", what, name, m_owner[pin]);
        m_owner[pin] = what;
        m_ladder[pin] = ladder;
        return true;
    }

private:
    const char* m_owner[CHIP_PORTS * 8] = {};
    uint8_t m_ladder[CHIP_PORTS * 8] = {};
};

const char* const LADDER_NAMES[CHIP_ADC_CHANNELS] = {"the ladder on ADC0", "the ladder on ADC1", "the ladder on ADC2",
    "the ladder on ADC3", "the ladder on ADC4", "the ladder on ADC5", "the ladder on ADC6", "the ladder on ADC7"};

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
    return claims.Claim(CHIP_SDA, CHIP_ITEM_BUS, "the backpack's SDA", fault)
        && claims.Claim(CHIP_SCL, CHIP_ITEM_BUS, "the backpack's SCL", fault);
}

bool CheckKeys(const ChipWiring& wiring, PinClaims& claims, ChipWiringFault& fault)
{
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k) {
        const ChipKeyWire& key = wiring.keys[k];
        const uint8_t item = CHIP_ITEM_KEY + k;
        if (key.pin != CHIP_NONE && key.adc != CHIP_NONE)
            return Say(fault, item, "%s: a key is a pin or a ladder voltage, not both", KEY_NAMES[k].name);
        if (key.pin != CHIP_NONE && !claims.Claim(key.pin, item, KEY_NAMES[k].name, fault))
            return false;
        if (key.adc == CHIP_NONE)
            continue;
        if (key.adc >= CHIP_ADC_CHANNELS)
            return Say(fault, item, "%s: the ATmega328P has ADC0-ADC7", KEY_NAMES[k].name);
        if (key.mv >= wiring.referenceMv)
            return Say(fault, item,
                "%s: a key's ladder voltage must be below the reference, which it reads with no key held",
                KEY_NAMES[k].name);
        /* ADC0-ADC5 are PC0-PC5; ADC6 and ADC7 have no port pin */
        if (key.adc < 6 && !claims.Claim(Pin('C', key.adc), item, LADDER_NAMES[key.adc], fault, key.adc))
            return false;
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

bool ParseKey(uint8_t k, const char* value, ChipWiring& wiring, ChipWiringFault& fault)
{
    ChipKeyWire& key = wiring.keys[k];
    if (strncmp(value, "adc", 3) != 0)
        return ChipPinOf(value, key.pin, fault);
    unsigned long channel = 0;
    unsigned long mv = 0;
    char text[24];
    snprintf(text, sizeof text, "%s", value + 3);
    char* colon = strchr(text, ':');
    if (colon == nullptr)
        return Say(fault, CHIP_ITEM_KEY + k, "%s: adcN:MV, not '%s'", KEY_NAMES[k].name, value);
    *colon = '\0';
    if (!Number(text, CHIP_ADC_CHANNELS - 1, channel) || !Number(colon + 1, 65535, mv))
        return Say(fault, CHIP_ITEM_KEY + k, "%s: adcN:MV, not '%s'", KEY_NAMES[k].name, value);
    key.adc = static_cast<uint8_t>(channel);
    key.mv = static_cast<uint16_t>(mv);
    return true;
}

bool ParseToken(char* token, ChipWiring& wiring, ChipWiringFault& fault)
{
    char* value = nullptr;
    if (!Split(token, value))
        return Say(fault, CHIP_ITEM_WHOLE, "'%s' is no name=value", token);
    unsigned long number = 0;
    ChipKey key = CHIP_KEY_OK;
    const uint8_t signal = ChipSignalOf(token);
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
        for (char* name = strtok(value, ","); name != nullptr; name = strtok(nullptr, ","), ++bit) {
            const uint8_t s = strcmp(name, "-") == 0 ? uint8_t{CHIP_NONE} : ChipSignalOf(name);
            if (bit >= 8 || (s == CHIP_NONE && strcmp(name, "-") != 0))
                return Say(fault, CHIP_ITEM_WHOLE, "bits is eight signals or -, P0 first");
            wiring.bits[bit] = s;
        }
        return bit == 8 || Say(fault, CHIP_ITEM_WHOLE, "bits is eight signals or -, P0 first");
    }
    if (signal != CHIP_NONE) {
        if (ChipPinOf(value, wiring.pins[signal], fault))
            return true;
        fault.item = static_cast<uint8_t>(CHIP_ITEM_SIGNAL + signal);
        return false;
    }
    if (!ChipKeyOf(token, key))
        return Say(fault, CHIP_ITEM_WHOLE, "no such part of a wiring: '%s'", token);
    if (ParseKey(key, value, wiring, fault))
        return true;
    fault.item = static_cast<uint8_t>(CHIP_ITEM_KEY + key);
    return false;
}

} // namespace

bool ChipWiringNamed(const char* name, ChipWiring& wiring)
{
    wiring = ChipWiring();
    if (strcmp(name, CHIP_WIRINGS[0]) == 0) {
        wiring.bus = CHIP_BUS_4BIT;
        wiring.pins[CHIP_RS] = Pin('B', 0);
        wiring.pins[CHIP_E] = Pin('B', 1);
        wiring.pins[CHIP_LIGHT] = Pin('B', 2);
        for (uint8_t d = 4; d < 8; ++d)
            wiring.pins[CHIP_D0 + d] = Pin('D', d);
        /* one ladder on ADC0, in mV with each key alone held */
        const uint16_t ladder[CHIP_KEY_COUNT] = {500, 1250, 0, 3100, 2000};
        for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k) {
            wiring.keys[k].adc = 0;
            wiring.keys[k].mv = ladder[k];
        }
        return true;
    }
    if (strcmp(name, CHIP_WIRINGS[1]) != 0 && strcmp(name, CHIP_WIRINGS[2]) != 0)
        return false;
    wiring.bus = CHIP_BUS_I2C;
    wiring.address = name[6] == '2' ? 0x27 : 0x3F;
    const uint8_t bits[8] = {CHIP_RS, CHIP_RW, CHIP_E, CHIP_LIGHT, CHIP_D0 + 4, CHIP_D0 + 5, CHIP_D0 + 6, CHIP_D0 + 7};
    memcpy(wiring.bits, bits, sizeof bits);
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k) /* buttons to ground on PD2-PD6 */
        wiring.keys[k].pin = Pin('D', static_cast<uint8_t>(2 + k));
    return true;
}

bool CheckChipWiring(const ChipWiring& wiring, ChipWiringFault& fault)
{
    if (wiring.bus >= CHIP_BUS_COUNT)
        return Say(fault, CHIP_ITEM_BUS, "the bus is parallel-4, parallel-8 or i2c");
    if (wiring.referenceMv < 1800 || wiring.referenceMv > 5500)
        return Say(fault, CHIP_ITEM_REFERENCE, "the reference is the chip's AVcc, 1.8 V to 5.5 V");
    PinClaims claims;
    const bool bus
        = wiring.bus == CHIP_BUS_I2C ? CheckBackpack(wiring, claims, fault) : CheckParallel(wiring, claims, fault);
    return bus && CheckKeys(wiring, claims, fault);
}

void FormatChipWiring(const ChipWiring& wiring, char* text, size_t size)
{
    size_t used = 0;
    const auto add = [&](const char* format, const char* a, const char* b) {
        if (used < size)
            used += static_cast<size_t>(snprintf(text + used, size - used, format, a, b));
    };
    char number[8];
    add("bus=%s", BUS_NAMES[wiring.bus < CHIP_BUS_COUNT ? wiring.bus : 0], "");
    snprintf(number, sizeof number, "%u", wiring.referenceMv);
    add(" reference=%s", number, "");
    char display[LCD_GEOMETRY_NAME_MAX];
    LcdGeometryName(wiring.display, display);
    if (!LcdGeometrySame(wiring.display, LCD_GEOMETRY_16X2))
        add(" display=%s", display, "");
    for (uint8_t s = 0; s < CHIP_SIGNAL_COUNT; ++s) {
        char pin[4];
        ChipPinName(wiring.pins[s], pin);
        if (wiring.pins[s] != CHIP_NONE)
            add(" %s=%s", SIGNAL_NAMES[s], pin);
    }
    if (wiring.bus == CHIP_BUS_I2C) {
        snprintf(number, sizeof number, "%u", wiring.address);
        add(" address=%s", number, "");
        for (uint8_t bit = 0; bit < 8; ++bit) {
            const uint8_t s = wiring.bits[bit];
            add(bit == 0 ? " bits=%s" : ",%s", s < CHIP_SIGNAL_COUNT ? SIGNAL_NAMES[s] : "-", "");
        }
    }
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k) {
        const ChipKeyWire& key = wiring.keys[k];
        char where[24];
        if (key.pin != CHIP_NONE)
            ChipPinName(key.pin, where);
        else if (key.adc != CHIP_NONE)
            snprintf(where, sizeof where, "adc%u:%u", key.adc, key.mv);
        else
            continue;
        add(" %s=%s", KEY_NAMES[k].name, where);
    }
}

bool ParseChipWiring(const char* text, ChipWiring& wiring, ChipWiringFault& fault)
{
    wiring = ChipWiring();
    char line[512];
    if (strlen(text) >= sizeof line)
        return Say(fault, CHIP_ITEM_WHOLE, "the wiring's line is too long");
    snprintf(line, sizeof line, "%s", text);
    char* rest = line;
    for (char* token = strsep(&rest, " "); token != nullptr; token = strsep(&rest, " "))
        if (*token != '\0' && !ParseToken(token, wiring, fault))
            return false;
    return CheckChipWiring(wiring, fault);
}

bool ChipPinOf(const char* name, uint8_t& pin, ChipWiringFault& fault)
{
    const char port = static_cast<char>(name[0] != '\0' ? name[1] & ~0x20 : 0);
    if ((name[0] != 'P' && name[0] != 'p') || port < 'A' || port > 'Z' || name[2] < '0' || name[2] > '9'
        || name[3] != '\0')
        return Say(fault, CHIP_ITEM_WHOLE, "'%s' is no pin: a pin is written PB0-PB7, PC0-PC5 or PD0-PD7", name);
    if (port < 'B' || port > 'D' || name[2] > '7')
        return Say(
            fault, CHIP_ITEM_WHOLE, "the ATmega328P has no pin %s: its pins are PB0-PB7, PC0-PC5 and PD0-PD7", name);
    pin = Pin(port, static_cast<uint8_t>(name[2] - '0'));
    if (pin == CHIP_RESET_PIN || pin == Pin('C', 7))
        return Say(fault, CHIP_ITEM_WHOLE, "%s is %s", name,
            pin == CHIP_RESET_PIN ? "the chip's reset, no I/O pin" : "no pin of the ATmega328P");
    return true;
}

void ChipPinName(uint8_t pin, char name[4])
{
    if (pin >= CHIP_PORTS * 8) {
        memcpy(name, "--", 3);
        return;
    }
    name[0] = 'P';
    name[1] = static_cast<char>('B' + pin / 8);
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

bool ChipKeyOf(const char* name, ChipKey& key)
{
    const PadKey* found = PadKeyNamed(name, strlen(name));
    if (found == nullptr)
        return false;
    key = static_cast<ChipKey>(found - KEY_NAMES);
    return true;
}

const char* ChipKeyName(uint8_t key)
{
    return key < CHIP_KEY_COUNT ? KEY_NAMES[key].name : "-";
}
