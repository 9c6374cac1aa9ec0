// brellix-simavr --chip: hosts one AVR firmware (the ATmega328P, or the chip
// its wiring line names) on a board of one of
// our wirings and answers the runner over stdin and stdout (chip_protocol.h).
// The chip's time is its cycles; nothing here reads a clock.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <avr_extint.h>
#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_io.h>

#include "chip/avr_image.h"
#include "chip/chip_mcu.h"
#include "chip/chip_protocol.h"
#include "chip_board.h"
#include "firmware_image.h"
#include "gdb_stub.h"

namespace {

enum ChipState : uint8_t { STATE_RUNNING, STATE_CRASHED, STATE_ASLEEP, STATE_RESET_LOOP, STATE_HALTED };
const char* const STATE_NAMES[] = {"running", "crashed", "asleep", "reset-loop", "halted"};
const uint8_t STATE_SIGNALS[] = {0, 11, 5, 6}; /* what avr-gdb is told of each end: SIGSEGV, SIGTRAP, SIGABRT */

/* simavr's own messages would mix into the runner's output; the state line
   says what went wrong. */
void Quiet(avr_t* avr, const int level, const char* format, va_list args)
{
    (void)avr;
    (void)level;
    (void)format;
    (void)args;
}

/* A sleeping chip skips ahead to its next timer on its own clock, never
   the host's. */
void SkipSleep(avr_t* avr, avr_cycle_count_t howLong)
{
    (void)avr;
    (void)howLong;
}

/* libsimavr polls the pin of an external interrupt (INT0 and INT1 on the
   328P's PD2, PD3; INT0-INT7 on the Mega's PD0-PD3 and PE4-PE7) on every
   cycle while it is low in the low-level mode, the mode after reset, even
   with the interrupt off, so a module on those pins, or a pin left
   floating, made a firmware cost five times as much (docs/performance.md).
   Only an interrupt that is on can act on the level, so the polling is
   kept to while the firmware has it on. Which interrupts the chip has, on
   which pins, in which mode, is libsimavr's own table of them; a chip
   without the mask register is left as libsimavr has it. */
class LevelInterrupts {
public:
    static void Attach(avr_t* avr, const ChipMcu& chip)
    {
        if (chip.eimsk == 0)
            return;
        s_chip = &chip;
        s_extint = nullptr;
        for (avr_io_t* io = avr->io_port; io != nullptr; io = io->next)
            if (io->kind != nullptr && strcmp(io->kind, "extint") == 0)
                s_extint = reinterpret_cast<avr_extint_t*>(io); /* its first member is the avr_io_t */
        avr_register_io_write(avr, chip.eimsk, OnMaskWrite, nullptr);
        Follow(avr);
    }

    /** After a reset, which turns libsimavr's polling on again. */
    static void Follow(avr_t* avr)
    {
        if (s_chip == nullptr)
            return;
        for (uint8_t n = 0; n < EXTINT_COUNT; ++n)
            avr_extint_set_strict_lvl_trig(avr, n, (avr->data[s_chip->eimsk] >> n) & 1);
    }

private:
    static inline const ChipMcu* s_chip = nullptr;
    static inline avr_extint_t* s_extint = nullptr;

    static void OnMaskWrite(avr_t* avr, avr_io_addr_t address, uint8_t value, void* param)
    {
        (void)param;
        const uint8_t before = avr->data[address];
        avr_core_watch_write(avr, address, value);
        Follow(avr);
        if (s_extint == nullptr)
            return;
        for (uint8_t n = 0; n < EXTINT_COUNT; ++n) {
            auto& line = s_extint->eint[n];
            if (line.port_ioctl == 0) /* the chip has no such interrupt */
                continue;
            avr_ioport_state_t port = {};
            avr_ioctl(avr, AVR_IOCTL_IOPORT_GETSTATE(static_cast<char>(line.port_ioctl & 0xFF)), &port);
            const bool turnedOn = ((value & ~before) >> n) & 1;
            const bool lowLevel = avr_regbit_get_array(avr, line.isc, 2) == 0;
            /* Its pin went low while it was off: it fires and polls from
               now, as the polling that ran all along would have it. */
            if (turnedOn && lowLevel && ((port.pin >> line.port_pin) & 1) == 0)
                avr_raise_irq(avr_io_getirq(avr, AVR_IOCTL_EXTINT_GETIRQ(), n), 0);
        }
    }
};

class ChipHost {
public:
    ChipHost(avr_t* avr, ChipBoard& board, uint32_t mhz, bool strict, GdbStub* gdb)
        : m_avr(avr)
        , m_board(board)
        , m_mhz(mhz)
        , m_strict(strict)
        , m_gdb(gdb)
    { }

    /** Run until target ns, or until the panel changes when untilChange. */
    void Run(uint64_t ns, bool untilChange)
    {
        /* To the first cycle at or after the time told plus ns, that time
           being the whole ns the host says it is: so a stretch run in
           pieces (the window's ticks) ends on the cycle one run would,
           the fraction of a ns each piece starts at never counted twice. */
        m_stretch.target = ((m_board.NowNs() + ns) * m_mhz + 999) / 1000;
        m_stretch.untilChange = untilChange;
        Shown(m_stretch.before);
        m_stretch.lit = m_board.Glass().lit;
        /* strict: the first fault of the bus ends the run at its moment */
        m_stretch.faults = m_board.Drops().count + m_board.Timing().Count();
        m_stretch.changes = m_board.BusChanges();
        m_stretch.sent = m_board.Serial().SentCount();
        if (m_gdb != nullptr)
            RunOn<true>();
        else
            RunOn<false>();
    }

    /** --vcd: the pins' trace, whole up to each answer. */
    void Trace(PinTrace& trace) { m_trace = &trace; }
    void FlushTrace()
    {
        if (m_trace != nullptr)
            m_trace->Flush();
    }

    /** On with the last run or wait where avr-gdb held it, once it lets go. */
    void Resume()
    {
        m_gdb->WaitForRelease();
        if (m_stretch.held)
            RunOn<true>();
    }

    /** The serial bytes sent since the last report, then the state. */
    void SayState()
    {
        const std::string sent = m_board.Serial().Take();
        if (!sent.empty()) {
            fputs("serial ", stdout);
            for (const char byte : sent)
                printf("%02x", static_cast<uint8_t>(byte));
            putchar('\n');
        }
        const LcdBusyDrops drops = m_board.Drops();
        const BusTiming& timing = m_board.Timing();
        const bool held = m_state == STATE_RUNNING && m_gdb != nullptr && m_gdb->Holds();
        printf("state %llu %s %u %u %u %u %llu %u %u %u %llu\n", static_cast<unsigned long long>(m_board.NowNs()),
            STATE_NAMES[held ? STATE_HALTED : m_state], m_resets, drops.count, drops.kind, drops.code,
            static_cast<unsigned long long>(drops.timeNs), timing.Count(), timing.FirstKind(), timing.FirstMeasureNs(),
            static_cast<unsigned long long>(timing.FirstAtNs()));
    }

    void SayPanel() const
    {
        const LcdGlass glass = m_board.Glass();
        char cells[LCD_GEOMETRY_CELLS_MAX];
        Shown(cells);
        printf("panel %s ", glass.lit ? "lit" : "dark");
        for (uint16_t i = 0; i < LcdGeometryCells(glass.geometry); ++i)
            printf("%02x", static_cast<uint8_t>(cells[i]));
        for (uint8_t c = 0; c < LcdGeometryControllers(glass.geometry); ++c) {
            const LcdController& lcd = *glass.controllers[c];
            uint8_t col = 0;
            uint8_t row = 0;
            printf(" %s ", lcd.m_displayOn ? "on" : "off");
            if (lcd.m_displayOn && (lcd.m_cursorOn || lcd.m_blinkOn) && LcdGlassCursorCell(glass, c, &col, &row))
                printf("%u,%u,%s%s ", col, row, lcd.m_cursorOn ? "u" : "", lcd.m_blinkOn ? "b" : "");
            else
                printf("- ");
            for (const uint8_t byte : lcd.m_cgram)
                printf("%02x", byte);
        }
        putchar('\n');
    }

private:
    /* The codes the glass shows, row by row: spaces where the module drives
       nothing. */
    void Shown(char cells[LCD_GEOMETRY_CELLS_MAX]) const
    {
        const LcdGlass glass = m_board.Glass();
        memset(cells, 0x20, LCD_GEOMETRY_CELLS_MAX);
        for (uint8_t row = 0; row < glass.geometry.rows; ++row)
            for (uint8_t col = 0; col < glass.geometry.cols; ++col)
                cells[row * glass.geometry.cols + col] = static_cast<char>(LcdGlassCellCode(glass, col, row));
    }

    /* Debugged apart: a run without avr-gdb pays nothing for it, instruction
       by instruction. */
    template <bool DEBUGGED> void RunOn()
    {
        const uint64_t target = m_stretch.target;
        const bool untilChange = m_stretch.untilChange;
        const uint32_t faults = m_stretch.faults;
        uint32_t changes = m_stretch.changes;
        avr_flashaddr_t pc = m_avr->pc;
        m_stretch.held = false;
        while (m_state == STATE_RUNNING && m_board.Cycles() < target) {
            if constexpr (DEBUGGED) {
                if (m_gdb->StopsHere()) {
                    m_stretch.held = true; /* its time stands still until avr-gdb lets it go */
                    break;
                }
            }
            const int state = avr_run(m_avr);
            m_board.FollowCycles();
            if (state == cpu_Crashed)
                m_state = STATE_CRASHED;
            else if (state == cpu_Done)
                m_state = STATE_ASLEEP;
            if (m_avr->pc == 0 && pc != 0)
                CountReset();
            pc = m_avr->pc;
            if (m_strict && changes != m_board.BusChanges()
                && m_board.Drops().count + m_board.Timing().Count() != faults)
                break;
            if (untilChange && m_stretch.sent != m_board.Serial().SentCount())
                break;
            if (untilChange && changes != m_board.BusChanges()) {
                changes = m_board.BusChanges();
                char now[LCD_GEOMETRY_CELLS_MAX];
                Shown(now);
                if (memcmp(m_stretch.before, now, sizeof now) != 0 || m_stretch.lit != m_board.Glass().lit)
                    break;
            }
        }
        m_stretch.changes = changes;
        if (DEBUGGED && m_state != STATE_RUNNING)
            m_gdb->ChipEnded(STATE_SIGNALS[m_state]);
    }

    void CountReset()
    {
        LevelInterrupts::Follow(m_avr);
        ++m_resets;
        const uint64_t now = m_board.NowNs();
        m_resetTimes[m_resets % CHIP_RESET_LOOP_COUNT] = now;
        const uint64_t oldest = m_resetTimes[(m_resets + 1) % CHIP_RESET_LOOP_COUNT];
        if (m_resets >= CHIP_RESET_LOOP_COUNT && now - oldest <= uint64_t{CHIP_RESET_LOOP_MS} * 1000000)
            m_state = STATE_RESET_LOOP;
    }

    avr_t* m_avr;
    ChipBoard& m_board;
    uint32_t m_mhz;
    bool m_strict;
    GdbStub* m_gdb;
    PinTrace* m_trace = nullptr;
    /* The last run or wait: where it goes, and what it compares with. */
    struct Stretch {
        uint64_t target = 0;
        bool untilChange = false;
        char before[LCD_GEOMETRY_CELLS_MAX] = {};
        bool lit = true;
        uint32_t faults = 0;
        uint32_t changes = 0;
        uint64_t sent = 0; /* serial bytes sent before it */
        bool held = false; /* avr-gdb stopped it short */
    } m_stretch;
    ChipState m_state = STATE_RUNNING;
    uint32_t m_resets = 0;
    uint64_t m_resetTimes[CHIP_RESET_LOOP_COUNT] = {};
};

int Refuse(const char* program, const char* what, const char* detail)
{
    fprintf(stderr, "%s: %s%s\n", program, what, detail);
    return 2;
}

bool ReadNumber(const char* text, uint64_t& value)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    value = strtoull(text, &end, 10);
    return *end == '\0';
}

/* Bytes from two hex digits each; false for anything else. */
bool ReadHexBytes(const char* text, std::string& bytes)
{
    const size_t length = text == nullptr ? 0 : strlen(text);
    if (length == 0 || length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = {text[i], text[i + 1], '\0'};
        char* end = nullptr;
        const unsigned long byte = strtoul(pair, &end, 16);
        if (*end != '\0' || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

/* One command; false at quit. */
bool Serve(ChipHost& host, ChipBoard& board, const ChipWiring& wiring, GdbStub* gdb, char* line)
{
    line[strcspn(line, "\r\n")] = '\0';
    const char* command = strtok(line, " ");
    const char* first = strtok(nullptr, " ");
    const char* second = strtok(nullptr, " ");
    uint64_t number = 0;
    std::string bytes;
    uint8_t pin = CHIP_NONE;
    ChipWiringFault fault;
    if (command == nullptr) {
        printf("error empty line\n");
    } else if (strcmp(command, "quit") == 0) {
        return false;
    } else if ((strcmp(command, "run") == 0 || strcmp(command, "wait") == 0) && ReadNumber(first, number)) {
        host.Run(number, command[0] == 'w');
        host.SayState();
    } else if (strcmp(command, "key") == 0 && first != nullptr && second != nullptr
        && (strcmp(second, "down") == 0 || strcmp(second, "up") == 0)) {
        const uint8_t key = ChipPressableOf(wiring, first);
        if (key != CHIP_NONE && board.Inputs().SetKey(key, second[0] == 'd'))
            host.SayState();
        else
            printf("error the wiring has no key %s\n", first);
    } else if (strcmp(command, "turn") == 0 && first != nullptr && second != nullptr
        && (strcmp(second, "cw") == 0 || strcmp(second, "ccw") == 0)) {
        if (board.Inputs().Turn(ChipEncoderOf(wiring, first), second[0] == 'c' && second[1] == 'w'))
            host.SayState();
        else
            printf("error the wiring has no encoder %s\n", first);
    } else if (strcmp(command, "voltage") == 0 && first != nullptr && ReadNumber(second, number) && number <= 65535) {
        if (board.Inputs().SetVoltage(ChipAnalogOf(wiring, first), static_cast<uint16_t>(number)))
            host.SayState();
        else
            printf("error the wiring has no analog input %s\n", first);
    } else if (strcmp(command, "write") == 0 && ReadHexBytes(first, bytes)) {
        board.Serial().Write(bytes);
        host.SayState();
    } else if (strcmp(command, "pin") == 0 && first != nullptr) {
        if (ChipPinOf(first, wiring.mcu, pin, fault))
            printf("pin %s\n", board.PinState(pin) == 'h' ? "high" : board.PinState(pin) == 'l' ? "low" : "input");
        else
            printf("error %s\n", fault.message);
    } else if (strcmp(command, "panel") == 0) {
        host.SayPanel();
    } else if (strcmp(command, "resume") == 0) {
        if (gdb != nullptr)
            host.Resume();
        host.SayState();
    } else {
        printf("error unknown command '%s'\n", command);
    }
    host.FlushTrace();
    fflush(stdout);
    return true;
}

/* Commands as they come, and avr-gdb's packets between them: a held chip
   is looked at whenever avr-gdb asks, not only while a command runs it. */
void ServeWithGdb(ChipHost& host, ChipBoard& board, const ChipWiring& wiring, GdbStub& gdb)
{
    std::string input;
    std::vector<int> fds;
    for (;;) {
        fds.assign(1, STDIN_FILENO);
        gdb.Descriptors(fds);
        std::vector<pollfd> ready;
        for (const int fd : fds)
            ready.push_back({fd, POLLIN, 0});
        if (poll(ready.data(), ready.size(), -1) < 0)
            continue;
        if (ready[1].revents != 0)
            gdb.Serve();
        if (ready[0].revents == 0)
            continue;
        char chunk[CHIP_COMMAND_LINE_MAX];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return;
        input.append(chunk, static_cast<size_t>(got));
        for (size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
            std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            if (line.size() >= CHIP_COMMAND_LINE_MAX)
                line.resize(CHIP_COMMAND_LINE_MAX - 1);
            if (!Serve(host, board, wiring, &gdb, line.data()))
                return;
        }
    }
}

} // namespace

extern "C" int ChipHostMain(int argc, char** argv)
{
    const char* program = argv[0];
    const char* image = argc > 2 ? argv[2] : nullptr;
    const char* wiringText = CHIP_WIRINGS[0];
    const char* size = nullptr;
    bool strict = false;
    uint64_t mhz = CHIP_DEFAULT_MHZ;
    uint64_t gdbPort = 0;
    uint64_t vcdFd = 0; /* 0: no trace (never standard input) */
    static const char USAGE[] = "usage: --chip FILE.elf [--wiring NAME|LINE] [--mhz 1-32] [--size COLSxROWS] "
                                "[--strict] [--gdb PORT] [--vcd FD]";
    LcdGeometry display = LCD_GEOMETRY_16X2;
    for (int i = 3; i < argc; i += 2) {
        if (strcmp(argv[i], "--strict") == 0) {
            strict = true;
            --i; /* takes no value */
            continue;
        }
        if (i + 1 >= argc)
            return Refuse(program, argv[i], " needs a value");
        if (strcmp(argv[i], "--wiring") == 0)
            wiringText = argv[i + 1];
        else if (strcmp(argv[i], "--size") == 0 && ParseLcdGeometry(argv[i + 1], &display))
            size = argv[i + 1];
        else if (strcmp(argv[i], "--gdb") == 0 && ReadNumber(argv[i + 1], gdbPort) && gdbPort >= 1 && gdbPort <= 65535)
            continue;
        else if (strcmp(argv[i], "--vcd") == 0 && ReadNumber(argv[i + 1], vcdFd) && vcdFd > 2 && vcdFd < 1024)
            continue;
        else if (strcmp(argv[i], "--mhz") != 0 || !ReadNumber(argv[i + 1], mhz) || mhz < CHIP_MHZ_MIN
            || mhz > CHIP_MHZ_MAX)
            return Refuse(program, (std::string(USAGE) + ", not ").c_str(), argv[i]);
    }
    if (image == nullptr)
        return Refuse(program, USAGE, "");
    /* A name, or a wiring as FormatChipWiring writes it (it has an '='). */
    ChipWiring wiring;
    ChipWiringFault fault;
    const bool described = strchr(wiringText, '=') != nullptr;
    if (described && !ParseChipWiring(wiringText, wiring, fault))
        return Refuse(program, "bad --wiring: ", fault.message);
    if (!described && !ChipWiringNamed(wiringText, CHIP_MCU_ATMEGA328P, wiring, fault))
        return Refuse(program, "bad --wiring: ", fault.message);
    if (size != nullptr) { /* over the wiring's own, checked with it */
        wiring.display = display;
        if (!CheckChipWiring(wiring, fault))
            return Refuse(program, "bad --size for the wiring: ", fault.message);
    }
    avr_global_logger_set(Quiet);
    const ChipMcu& chip = ChipMcuAt(wiring.mcu);
    avr_t* avr = avr_make_mcu_by_name(chip.simavr);
    if (avr == nullptr)
        return Refuse(program, "simavr knows no ", chip.simavr);
    /* Our reader, not libsimavr's: the ELF brings its flash and EEPROM and
       nothing else (firmware_image.h); a file it refuses never starts. */
    elf_firmware_t firmware;
    if (LoadChipFirmware(program, image, avr, chip, &firmware) != 0)
        return 2;
    avr_init(avr);
    firmware.frequency = static_cast<uint32_t>(mhz * 1000000);
    avr_load_firmware(avr, &firmware);
    FreeFirmwareImage(&firmware);
    avr->sleep = SkipSleep;
    /* before the board, whose inputs may hold INT0's or INT1's pin low
       from the start: libsimavr would begin its polling then */
    LevelInterrupts::Attach(avr, chip);
    ChipBoard board;
    board.Attach(avr, wiring, static_cast<uint32_t>(mhz));
    PinTrace trace;
    if (vcdFd != 0) {
        trace.Start(avr, board, wiring, static_cast<int>(vcdFd));
        board.TraceInto(trace);
    }
    GdbStub gdb(avr);
    std::string error;
    if (gdbPort != 0 && !gdb.Listen(static_cast<uint16_t>(gdbPort), error))
        return Refuse(program, error.c_str(), "");
    ChipHost host(avr, board, static_cast<uint32_t>(mhz), strict, gdbPort != 0 ? &gdb : nullptr);
    if (vcdFd != 0)
        host.Trace(trace);
    printf("ready %llu %s\n", static_cast<unsigned long long>(mhz), described ? "described" : wiringText);
    fflush(stdout);
    if (gdbPort != 0) {
        ServeWithGdb(host, board, wiring, gdb);
        return 0;
    }
    char line[CHIP_COMMAND_LINE_MAX];
    while (fgets(line, sizeof line, stdin) != nullptr)
        if (!Serve(host, board, wiring, nullptr, line))
            break;
    return 0;
}
