// The diagram reader (chip/chip_wiring_diagram.h) on diagrams written the
// way the online simulator writes them: what each part becomes in the
// wiring, each wrong one refused naming its part and field, JSON faults at
// their line and column, parts it does not know warned of in one line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "chip/chip_wiring_diagram.h"
#include "chip/json_reader.h"

namespace {

const char* const UNO = R"({"type": "wokwi-arduino-uno", "id": "uno", "top": 0, "left": 0, "attrs": {}})";
const char* const LCD = R"({"type": "wokwi-lcd1602", "id": "lcd1", "top": -150, "left": 10, "attrs": {}})";
/* LiquidCrystal lcd(12, 11, 5, 4, 3, 2), RW and K to ground, A to 5V */
const char* const LCD_WIRES = R"(["lcd1:RS", "uno:12", "green", []], ["lcd1:E", "uno:11", "green", []],
    ["lcd1:D4", "uno:5", "green", []], ["lcd1:D5", "uno:4", "green", []], ["lcd1:D6", "uno:3", "green", []],
    ["lcd1:D7", "uno:2", "green", []], ["lcd1:RW", "uno:GND.1", "black", []], ["lcd1:VSS", "uno:GND.1", "", []],
    ["lcd1:VDD", "uno:5V", "red", []], ["lcd1:A", "uno:5V", "red", []], ["lcd1:K", "uno:GND.2", "black", []])";
const char* const I2C_LCD = R"({"type": "wokwi-lcd1602", "id": "lcd1", "attrs": {"pins": "i2c"}})";
const char* const I2C_WIRES = R"(["lcd1:SDA", "uno:A4", "green", []], ["lcd1:SCL", "uno:A5", "blue", []],
    ["lcd1:GND", "uno:GND.2", "black", []], ["lcd1:VCC", "uno:5V", "red", []])";

/* A diagram's text, which a case may edit: each edit must find what it
   replaces, so that a case never passes on the text it meant to change. */
struct Text : std::string {
    Text(std::string text)
        : std::string(std::move(text))
    { }
    Text With(const std::string& from, const std::string& to) const
    {
        Text edited = *this;
        const size_t at = edited.find(from);
        EXPECT_NE(at, npos) << from;
        if (at != npos)
            edited.std::string::replace(at, from.size(), to);
        return edited;
    }
};

/* A diagram of the Uno, the parts and the wires given; the module on pins
   unless a case brings its own. */
Text Diagram(const std::string& parts, const std::string& wires, bool withLcd = true)
{
    return std::string(R"({"version": 1, "author": "someone", "editor": "wokwi", "parts": [)") + UNO
        + (withLcd ? std::string(", ") + LCD : "") + (parts.empty() ? "" : ", " + parts) + R"(], "connections": [)"
        + (withLcd ? LCD_WIRES : "") + (withLcd && !wires.empty() ? ", " : "") + wires
        + R"(], "serialMonitor": {"display": "terminal"}, "dependencies": {}})";
}

uint8_t Pin(const char* name)
{
    uint8_t pin = CHIP_NONE;
    ChipWiringFault fault;
    EXPECT_TRUE(ChipPinOf(name, CHIP_MCU_ATMEGA328P, pin, fault)) << name;
    return pin;
}

struct Good {
    const char* name;
    std::string text;
    std::function<void(const ChipWiring&)> check;
};

TEST(DiagramReader, EachPartBecomesItsPartOfTheWiring)
{
    const Good cases[] = {
        {"module on pins", Diagram("", ""),
            [](const ChipWiring& w) {
                EXPECT_EQ(w.bus, CHIP_BUS_4BIT);
                EXPECT_EQ(w.pins[CHIP_RS], Pin("12"));
                EXPECT_EQ(w.pins[CHIP_E], Pin("11"));
                EXPECT_EQ(w.pins[CHIP_D0 + 4], Pin("5"));
                EXPECT_EQ(w.pins[CHIP_D0 + 7], Pin("2"));
                EXPECT_EQ(w.pins[CHIP_RW], CHIP_NONE);    /* tied to ground */
                EXPECT_EQ(w.pins[CHIP_LIGHT], CHIP_NONE); /* A on 5V: always lit */
                EXPECT_EQ(w.display.cols, 16);
            }},
        {"8-bit module, RW and backlight on pins",
            Diagram("",
                R"(["lcd1:D0", "uno:6", "", []], ["lcd1:D1", "uno:7", "", []], ["lcd1:D2", "uno:8", "", []],
                ["lcd1:D3", "uno:9", "", []], ["uno:10", "lcd1:RW", "", []])")
                .With(R"(["lcd1:RW", "uno:GND.1", "black", []], )", "")
                .With(R"(["lcd1:A", "uno:5V", "red", []])", R"(["lcd1:A", "uno:13", "red", []])"),
            [](const ChipWiring& w) {
                EXPECT_EQ(w.bus, CHIP_BUS_8BIT);
                EXPECT_EQ(w.pins[CHIP_D0], Pin("6"));
                EXPECT_EQ(w.pins[CHIP_D0 + 3], Pin("9"));
                EXPECT_EQ(w.pins[CHIP_RW], Pin("10"));
                EXPECT_EQ(w.pins[CHIP_LIGHT], Pin("13"));
            }},
        {"20x4 backpack, SDA and SCL by the header's names, another address",
            std::string(R"({"parts": [)") + UNO
                + R"(, {"type": "wokwi-lcd2004", "id": "lcd", "attrs": {"pins": "i2c", "i2cAddress": "0x3F"}}],
                "connections": [["lcd:SDA", "uno:SDA", "", []], ["uno:A5.2", "lcd:SCL", "", []]]})",
            [](const ChipWiring& w) {
                EXPECT_EQ(w.bus, CHIP_BUS_I2C);
                EXPECT_EQ(w.address, 0x3F);
                const uint8_t bits[8]
                    = {CHIP_RS, CHIP_RW, CHIP_E, CHIP_LIGHT, CHIP_D0 + 4, CHIP_D0 + 5, CHIP_D0 + 6, CHIP_D0 + 7};
                for (int b = 0; b < 8; ++b)
                    EXPECT_EQ(w.bits[b], bits[b]) << "P" << b;
                EXPECT_EQ(w.display.cols, 20);
                EXPECT_EQ(w.display.rows, 4);
            }},
        {"backpack at the reference's default address", Diagram(I2C_LCD, I2C_WIRES, false),
            [](const ChipWiring& w) { EXPECT_EQ(w.address, 0x27); }},
        {"KY-040: CLK a, DT b, SW its push",
            Diagram(R"({"type": "wokwi-ky-040", "id": "encoder1", "top": 0, "left": 0, "attrs": {}})",
                R"(["encoder1:CLK", "uno:8", "", []], ["encoder1:DT", "uno:9", "", []],
                ["encoder1:SW", "uno:10", "", []], ["encoder1:GND", "uno:GND.3", "", []],
                ["encoder1:VCC", "uno:5V", "", []])"),
            [](const ChipWiring& w) {
                ASSERT_EQ(w.encoderCount, 1);
                EXPECT_STREQ(w.encoders[0].name, "encoder1");
                EXPECT_EQ(w.encoders[0].a, Pin("8"));
                EXPECT_EQ(w.encoders[0].b, Pin("9"));
                EXPECT_EQ(w.encoders[0].steps, 4);
                ASSERT_EQ(w.keyCount, 1);
                EXPECT_STREQ(w.keys[0].name, "encoder1");
                EXPECT_EQ(w.keys[0].pin, Pin("10"));
            }},
        {"push buttons: to ground active low, to 5V active high, either pin of a contact",
            Diagram(R"({"type": "wokwi-pushbutton", "id": "btn1", "attrs": {"color": "green", "bounce": "0"}},
                {"type": "wokwi-pushbutton-6mm", "id": "up", "attrs": {"key": "ArrowUp"}})",
                R"(["btn1:1.l", "uno:7", "green", ["v0"]], ["btn1:2.r", "uno:GND.2", "black", []],
                ["up:2.l", "uno:A0", "", []], ["up:1.r", "uno:5V", "", []])"),
            [](const ChipWiring& w) {
                ASSERT_EQ(w.keyCount, 2);
                EXPECT_STREQ(w.keys[0].name, "btn1");
                EXPECT_EQ(w.keys[0].pin, Pin("7"));
                EXPECT_FALSE(w.keys[0].activeHigh);
                EXPECT_STREQ(w.keys[1].name, "plus"); /* the pad's key, as the wiring files name it */
                EXPECT_STREQ(w.keys[1].label, "up");
                EXPECT_EQ(w.keys[1].pin, Pin("A0"));
                EXPECT_TRUE(w.keys[1].activeHigh);
            }},
        {"membrane keypad with the reference's labels",
            Diagram(R"({"type": "wokwi-membrane-keypad", "id": "keypad1", "attrs": {}})",
                R"(["keypad1:R1", "uno:A0", "", []], ["keypad1:R2", "uno:A1", "", []], ["keypad1:R3", "uno:A2", "", []],
                ["keypad1:R4", "uno:A3", "", []], ["keypad1:C1", "uno:6", "", []], ["keypad1:C2", "uno:7", "", []],
                ["keypad1:C3", "uno:8", "", []], ["keypad1:C4", "uno:9", "", []])"),
            [](const ChipWiring& w) {
                ASSERT_EQ(w.keypadCount, 1);
                const ChipKeypadWire& pad = w.keypads[0];
                EXPECT_EQ(pad.rowCount, 4);
                EXPECT_EQ(pad.colCount, 4);
                EXPECT_EQ(pad.rows[0], Pin("A0"));
                EXPECT_EQ(pad.cols[3], Pin("9"));
                EXPECT_EQ(std::string(pad.legends[0], 4), "123A");
                EXPECT_EQ(std::string(pad.legends[3], 4), "*0#D");
            }},
        {"three columns, labels of its own",
            Diagram(R"({"type": "wokwi-membrane-keypad", "id": "pad", "attrs": {"columns": "3",
                "keys": ["q","w","e","r","t","y","u","i","o","p","[","]"]}})",
                R"(["pad:R1", "uno:A0", "", []], ["pad:R2", "uno:A1", "", []], ["pad:R3", "uno:A2", "", []],
                ["pad:R4", "uno:A3", "", []], ["pad:C1", "uno:6", "", []], ["pad:C2", "uno:7", "", []],
                ["pad:C3", "uno:8", "", []])"),
            [](const ChipWiring& w) {
                EXPECT_EQ(w.keypads[0].colCount, 3);
                EXPECT_EQ(std::string(w.keypads[0].legends[1], 3), "rty");
            }},
        {"potentiometers: the value read back, 0 unless given",
            Diagram(R"({"type": "wokwi-potentiometer", "id": "pot1", "attrs": {"value": "512"}},
                {"type": "wokwi-slide-potentiometer", "id": "slider", "attrs": {"travelLength": "30"}})",
                R"(["pot1:SIG", "uno:A1", "", []], ["pot1:VCC", "uno:5V", "", []], ["slider:SIG", "uno:A2", "", []])"),
            [](const ChipWiring& w) {
                ASSERT_EQ(w.analogCount, 2);
                EXPECT_STREQ(w.analogs[0].name, "pot1");
                EXPECT_EQ(w.analogs[0].adc, 1);
                EXPECT_EQ(w.analogs[0].mv * 1023 / w.referenceMv, 512); /* as the ADC converts it */
                EXPECT_EQ(w.analogs[1].adc, 2);
                EXPECT_EQ(w.analogs[1].mv, 0);
            }},
        {"a Nano's A7, analog only",
            Diagram(R"({"type": "wokwi-potentiometer", "id": "pot1", "attrs": {"value": 1023}})",
                R"(["pot1:SIG", "uno:A7", "", []])")
                .With("wokwi-arduino-uno", "wokwi-arduino-nano"),
            [](const ChipWiring& w) {
                EXPECT_EQ(w.analogs[0].adc, 7);
                EXPECT_EQ(w.analogs[0].mv, 5000);
            }},
        {"a Mega: its chip, its numbers (module on 22-32, a sensor on A9, a button on 40)",
            Diagram(R"({"type": "wokwi-potentiometer", "id": "pot1", "attrs": {}},
                {"type": "wokwi-pushbutton", "id": "go", "attrs": {}})",
                R"(["pot1:SIG", "uno:A9", "", []], ["go:1.l", "uno:40", "", []], ["go:2.r", "uno:GND.4", "", []])")
                .With("wokwi-arduino-uno", "wokwi-arduino-mega")
                .With(R"("uno:12")", R"("uno:22")")
                .With(R"("uno:11")", R"("uno:24")")
                .With(R"("uno:5")", R"("uno:26")")
                .With(R"("uno:4")", R"("uno:28")")
                .With(R"("uno:3")", R"("uno:30")")
                .With(R"("uno:2")", R"("uno:32")"),
            [](const ChipWiring& w) {
                const uint8_t mega = ChipMcuOf("atmega2560");
                EXPECT_EQ(w.mcu, mega);
                uint8_t pin = CHIP_NONE;
                ChipWiringFault fault;
                EXPECT_TRUE(ChipPinOf("PA0", mega, pin, fault)); /* the Mega's 22 */
                EXPECT_EQ(w.pins[CHIP_RS], pin);
                EXPECT_TRUE(ChipPinOf("PC5", mega, pin, fault)); /* its 32 */
                EXPECT_EQ(w.pins[CHIP_D0 + 7], pin);
                EXPECT_TRUE(ChipPinOf("PG1", mega, pin, fault)); /* its 40 */
                EXPECT_EQ(w.keys[0].pin, pin);
                EXPECT_EQ(w.analogs[0].adc, 9);
            }},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        ChipWiring wiring;
        DiagramNotes notes;
        ScenarioFault fault;
        ASSERT_TRUE(ParseDiagramFile(c.text, wiring, notes, fault))
            << fault.line << ":" << fault.col << ": " << fault.message << "\n"
            << c.text;
        EXPECT_EQ(notes.boardPart, "uno");
        EXPECT_TRUE(notes.warnings.empty()) << notes.warnings[0];
        c.check(wiring);
    }
}

TEST(DiagramReader, PartsItDoesNotKnowAreWarnedOfInOneLine)
{
    /* A contrast potentiometer on V0, a reset button: known parts that
       reach no pin of the board are left unconnected too. */
    const std::string text = Diagram(R"({"type": "wokwi-led", "id": "led1", "attrs": {"color": "red"}},
        {"type": "wokwi-resistor", "id": "r1", "attrs": {"value": "220"}},
        {"type": "wokwi-potentiometer", "id": "contrast"}, {"type": "wokwi-pushbutton", "id": "reset"})",
        R"(["uno:13", "led1:A", "green", []], ["led1:C", "r1:1", "", []],
        ["r1:2", "uno:GND.1", "", []], ["$serialMonitor:RX", "uno:1", "", []], ["contrast:SIG", "lcd1:V0", "", []],
        ["contrast:VCC", "uno:5V", "", []], ["reset:1.l", "uno:RESET", "", []], ["reset:2.l", "uno:GND.1", "", []])")
                                 .With(R"("dependencies": {})", R"("dependencies": {}, "customChips": [])");
    ChipWiring wiring;
    DiagramNotes notes;
    ScenarioFault fault;
    ASSERT_TRUE(ParseDiagramFile(text, wiring, notes, fault)) << fault.message;
    ASSERT_EQ(notes.warnings.size(), 2u);
    EXPECT_EQ(notes.warnings[0],
        "parts left unconnected: led1 (wokwi-led), r1 (wokwi-resistor), contrast (wokwi-potentiometer), reset "
        "(wokwi-pushbutton)");
    EXPECT_EQ(notes.warnings[1], "not read (no part of a diagram Brellix knows): 'customChips'");
    EXPECT_EQ(wiring.keyCount, 0);
    EXPECT_EQ(wiring.analogCount, 0);
}

struct Bad {
    std::string text;
    const char* says;
};

TEST(DiagramReader, AWrongDiagramNamesThePartAndTheField)
{
    const std::string encoder = R"({"type": "wokwi-ky-040", "id": "encoder1", "attrs": {}})";
    const std::string pot = R"({"type": "wokwi-potentiometer", "id": "pot1"})";
    const Bad cases[] = {
        {Diagram(encoder, R"(["encoder1:CLK", "uno:2", "", []])"),
            "part 'encoder1' (wokwi-ky-040): DT is not connected to a pin of the board"},
        {Diagram(encoder + R"(, {"type": "wokwi-breadboard-half", "id": "bb1"})",
             R"(["encoder1:CLK", "uno:2", "", []], ["encoder1:DT", "bb1:1t.a", "", []])"),
            "DT is not connected to a pin of the board (breadboards are not read: wire the part to the board "
            "directly)"},
        {Diagram(encoder, R"(["encoder1:CLK", "uno:2", "", []], ["encoder1:DT", "uno:RESET", "", []])"),
            "part 'encoder1' (wokwi-ky-040): DT goes to the board's RESET, not to an I/O pin"},
        {Diagram("", R"(["lcd1:XX", "uno:8", "", []])"),
            "connection 12: 'lcd1:XX' is no pin of a wokwi-lcd1602 (its pins: VSS, VDD, V0, RS, RW, E, D0-D7, A, K)"},
        {Diagram("", R"(["lcd1:E", "nowhere:8", "", []])"),
            "connection 12: 'nowhere:8': the diagram has no part 'nowhere'"},
        {Diagram("", R"(["lcd1:E", "uno:14", "", []])"), "'uno:14' is no pin of a wokwi-arduino-uno"},
        {Diagram("", R"(["lcd1", "uno:8"])"), "connection 12: 'lcd1' is no end of a wire: PART:PIN"},
        {Diagram("", "").With(R"(["lcd1:E", "uno:11", "green", []],)", ""),
            "part 'lcd1' (wokwi-lcd1602): E is not connected to a pin of the board"},
        {Diagram("", R"(["lcd1:D0", "uno:6", "", []])"), "part 'lcd1' (wokwi-lcd1602): D1 is not connected"},
        {Diagram("", R"(["uno:12", "uno:GND.3", "", []])"), "RS's wires join the board's 12 and GND"},
        {Diagram(R"({"type": "wokwi-pushbutton", "id": "btn1"})", R"(["btn1:1.l", "uno:7", "", []])"),
            "part 'btn1' (wokwi-pushbutton): contact 2 (2.l, 2.r) is not connected: the button goes between a pin and "
            "GND (or 5V)"},
        {Diagram(R"({"type": "wokwi-pushbutton", "id": "btn1"})",
             R"(["btn1:1.l", "uno:7", "", []], ["btn1:2.l", "uno:8", "", []])"),
            "both contacts go to pins of the board (7 and 8)"},
        {Diagram(R"({"type": "wokwi-pushbutton", "id": "btn1"}, {"type": "wokwi-pushbutton", "id": "btn2"})",
             R"(["btn1:1.l", "uno:7", "", []], ["btn1:2.l", "uno:GND.1", "", []], ["btn2:1.l", "uno:7", "", []],
             ["btn2:2.l", "uno:GND.1", "", []])"),
            "part 'btn2' (wokwi-pushbutton): btn2: PD7 is wired to btn1 already"},
        {Diagram(R"({"type": "wokwi-pushbutton", "id": "2nd"})",
             R"(["2nd:1.l", "uno:7", "", []], ["2nd:2.l", "uno:GND.1", "", []])"),
            "part '2nd' (wokwi-pushbutton): its id is the key's name in scenarios: a letter, then"},
        {Diagram(pot, R"(["pot1:SIG", "uno:8", "", []])"),
            "part 'pot1' (wokwi-potentiometer): SIG goes to the board's 8; it goes to an analog pin, A0-A5"},
        {Diagram(
             pot.substr(0, pot.size() - 1) + R"(, "attrs": {"value": "2000"}})", R"(["pot1:SIG", "uno:A0", "", []])"),
            "part 'pot1' (wokwi-potentiometer): attrs value is the potentiometer's value, 0 to 1023, not '2000'"},
        {Diagram(R"({"type": "wokwi-membrane-keypad", "id": "pad", "attrs": {"keys": ["1", "2"]}})",
             R"(["pad:R2", "uno:A0", "", []])"),
            "part 'pad' (wokwi-membrane-keypad): R1 is not connected"},
        {Diagram("", "").With(R"("attrs": {}}, {"type": "wokwi-lcd1602")",
             R"("attrs": {}}, {"type": "wokwi-arduino-nano", "id": "nano"}, {"type": "wokwi-lcd1602")"),
            "part 'nano' (wokwi-arduino-nano): a second board: the diagram has 'uno' already"},
        {Diagram("", "").With("wokwi-arduino-uno", "wokwi-esp32-devkit-v1"),
            "part 'uno' (wokwi-esp32-devkit-v1): the board is a wokwi-arduino-uno, a wokwi-arduino-nano or a "
            "wokwi-arduino-mega"},
        {Diagram("", "", false), "no module: the diagram has no wokwi-lcd1602 or wokwi-lcd2004"},
        {R"({"parts": [], "connections": []})",
            "no board: the diagram needs a wokwi-arduino-uno, a wokwi-arduino-nano or a wokwi-arduino-mega"},
        {R"({"version": 2, "parts": []})", "version is 1, not 2"},
        {R"([])", "a diagram is a JSON object of version, author, editor, parts and connections, not an array"},
        {Diagram(R"({"type": "wokwi-led"})", ""), "a part of type wokwi-led has no \"id\""},
        {Diagram(R"({"type": "wokwi-led", "id": "lcd1"})", ""), "two parts have the id 'lcd1'"},
        {Diagram("", "").With(
             R"("attrs": {}}, {"type": "wokwi-lcd1602", "id": "lcd1", "top": -150, "left": 10, "attrs": {}})",
             R"("attrs": {}}, {"type": "wokwi-lcd1602", "id": "lcd1", "attrs": {"pins": "spi"}})"),
            "part 'lcd1' (wokwi-lcd1602): attrs pins is full (the default) or i2c, not 'spi'"},
        {std::string(R"({"parts": [)") + UNO + ", " + I2C_LCD
                + R"(], "connections": [["lcd1:SDA", "uno:A3", "", []], ["lcd1:SCL", "uno:A5", "", []]]})",
            "part 'lcd1' (wokwi-lcd1602): SDA goes to the board's A3; the backpack's SDA goes to SDA (A4)"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        ChipWiring wiring;
        DiagramNotes notes;
        ScenarioFault fault;
        ASSERT_FALSE(ParseDiagramFile(c.text, wiring, notes, fault));
        EXPECT_NE(fault.message.find(c.says), std::string::npos) << fault.message;
        EXPECT_NE(fault.line, 0u);
        EXPECT_TRUE(notes.warnings.empty());
    }
}

TEST(DiagramReader, AFaultIsPlacedAtItsPartOrConnection)
{
    const std::string text = std::string("{\"parts\": [\n  ") + UNO + ",\n  " + LCD
        + ",\n  {\"type\": \"wokwi-ky-040\", \"id\": \"knob\"}\n],\n\"connections\": [\n  " + LCD_WIRES
        + ",\n  [\"knob:CLK\", \"uno:8\", \"\", []],\n  [\"knob:XX\", \"uno:9\", \"\", []]\n]}";
    ChipWiring wiring;
    DiagramNotes notes;
    ScenarioFault fault;
    ASSERT_FALSE(ParseDiagramFile(text, wiring, notes, fault));
    EXPECT_EQ(fault.message, "connection 13: 'knob:XX' is no pin of a wokwi-ky-040 (its pins: CLK, DT, SW, VCC, GND)");
    EXPECT_EQ(fault.line, 12u);
    EXPECT_EQ(fault.col, 4u);
    const std::string unwired = text.substr(0, text.find(",\n  [\"knob:XX\"")) + "\n]}";
    ASSERT_FALSE(ParseDiagramFile(unwired, wiring, notes, fault));
    EXPECT_EQ(fault.message, "part 'knob' (wokwi-ky-040): DT is not connected to a pin of the board");
    EXPECT_EQ(fault.line, 4u);
    EXPECT_EQ(fault.col, 3u);
}

struct Syntax {
    const char* text;
    uint32_t line;
    uint32_t column;
    const char* says;
};

TEST(JsonReader, ASyntaxFaultIsPlacedAtItsLineAndColumn)
{
    const std::string deep = std::string(JSON_DEPTH_MAX + 1, '[') + std::string(JSON_DEPTH_MAX + 1, ']');
    const Syntax cases[] = {
        {"", 1, 1, "the text is empty"},
        {"{\"parts\": [}", 1, 12, "a JSON value"},
        {"{\"a\": 1,}", 1, 9, "an object's member starts with its name in double quotes"},
        {"{\"a\": 1\n \"b\": 2}", 2, 2, "',' or '}' is expected after an object's member"},
        {"[1, 2", 1, 6, "',' or ']' is expected"},
        {"{\"a\": 1, \"a\": 2}", 1, 10, "the member \"a\" is given twice"},
        {"[\"open", 1, 2, "the string is not closed"},
        {"[\"tab\there\"]", 1, 6, "a control character in a string"},
        {"[\"\\x\"]", 1, 4, "no escape \\x"},
        {"[\"\\uDC00\"]", 1, 9, "a \\u low surrogate"},
        {"[\"\xC3\x28\"]", 1, 3, "a string holds UTF-8"},
        {"[\"\xC0\xAF\"]", 1, 3, "a string holds UTF-8"}, /* an overlong '/' */
        {"[\"\xC3\xA9\", x]", 1, 7, "a JSON value"},      /* é is one column */
        {"[012]", 1, 2, "a number does not start with 0"},
        {"[1.]", 1, 4, "digits after its '.'"},
        {"[-]", 1, 2, "a number has digits after its '-'"},
        {"[1e999]", 1, 2, "out of range"},
        {"[tru]", 1, 2, "a JSON value"},
        {"{} {}", 1, 4, "text after the JSON value"},
        {deep.c_str(), 1, JSON_DEPTH_MAX + 1, "nested more than 64 deep"},
    };
    for (const Syntax& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue root;
        JsonFault fault;
        ASSERT_FALSE(ParseJson(c.text, root, fault));
        EXPECT_EQ(fault.line, c.line) << fault.message;
        EXPECT_EQ(fault.column, c.column) << fault.message;
        EXPECT_NE(fault.message.find(c.says), std::string::npos) << fault.message;
    }
}

TEST(JsonReader, ReadsEscapesNumbersAndPlaces)
{
    JsonValue root;
    JsonFault fault;
    ASSERT_TRUE(ParseJson(
        "\xEF\xBB\xBF{\"s\": \"a\\u00e9\\ud83d\\ude00\\n\\\"\",\n \"n\": [-1.5e2, 0, true, null]}", root, fault))
        << fault.message;
    EXPECT_EQ(root.Member("s")->text, "a\xC3\xA9\xF0\x9F\x98\x80\n\"");
    const JsonValue& n = *root.Member("n");
    EXPECT_EQ(n.line, 2u);
    EXPECT_EQ(n.column, 7u);
    ASSERT_EQ(n.items.size(), 4u);
    EXPECT_EQ(n.items[0].number, -150);
    EXPECT_EQ(n.items[2].kind, JsonValue::Kind::Bool);
    EXPECT_EQ(n.items[3].kind, JsonValue::Kind::Null);
    EXPECT_EQ(root.Member("missing"), nullptr);
}

} // namespace
