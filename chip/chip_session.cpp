// Talking to the chip host over a socket pair: one line out, one line back
// (read by chip_lines); finding the host, drawing its panel line's glass.
#include "chip/chip_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "chip/chip_protocol.h"
#include "scenario/file_io.h"
#include "scenario/screenshot.h"  /* CompanionPaths */
#include "scenario/step_checks.h" /* FormatChipTime */

std::string ChipStopText(const ChipStatus& status)
{
    if (status.state == "running" || status.Held())
        return {};
    if (status.state == "crashed")
        return "the firmware crashed at t=" + FormatChipTime(status.ns);
    if (status.state == "asleep")
        return "the firmware went to sleep with interrupts off at t=" + FormatChipTime(status.ns)
            + ": nothing can wake it";
    return "the firmware resets in a loop: " + std::to_string(status.resets)
        + " resets, the last at t=" + FormatChipTime(status.ns);
}

bool FindChipHost(std::string& path, std::string& error)
{
    /* brellix_add_chip_tests names a host it built from the package's sources. */
    const char* named = std::getenv("BRELLIX_SIMAVR");
    if (named != nullptr && *named != '\0') {
        std::error_code unreadable;
        if (!std::filesystem::is_regular_file(named, unreadable)) {
            error = std::string("cannot find the chip host: BRELLIX_SIMAVR names ") + named + ", which is no file";
            return false;
        }
        path = named;
        return true;
    }
    std::error_code unknown;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unknown);
    const std::vector<std::string> candidates
        = CompanionPaths(unknown ? std::string() : self.string(), "brellix-simavr");
    if (candidates.empty()) {
        error = "cannot find the chip host: the folder of the program is unknown";
        return false;
    }
    for (const std::string& candidate : candidates) {
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(candidate, unreadable)) {
            path = candidate;
            return true;
        }
    }
    error = "cannot find the chip host: neither " + candidates[0] + " nor " + candidates[1]
        + " exists: install brellix-chip (it is built where libsimavr-dev is installed)";
    return false;
}

ChipSession::~ChipSession()
{
    Stop();
    if (m_traceFd >= 0)
        close(m_traceFd);
}

void ChipSession::Stop()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
    m_pid = -1;
}

void ChipSession::Allow(double seconds)
{
    if (m_debugged)
        return;
    m_deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

bool ChipSession::Start(const ChipOptions& options)
{
    Allow(options.timeout);
    m_debugged = options.gdbPort != 0;
    int pair[2];
    /* A socket, not pipes: a host that ended makes a write fail, never a SIGPIPE. */
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        m_failure = std::string("cannot start the chip host: ") + std::strerror(errno);
        return false;
    }
    char size[LCD_GEOMETRY_NAME_MAX];
    LcdGeometryName(options.display, size);
    m_display = options.display;
    std::vector<std::string> args
        = {options.host, "--chip", options.elf, "--mhz", std::to_string(options.mhz), "--size", size};
    if (options.strict)
        args.emplace_back("--strict");
    if (m_debugged) {
        args.emplace_back("--gdb");
        args.push_back(std::to_string(options.gdbPort));
    }
    if (options.pinTrace) {
        /* In memory, named nowhere: the host writes no file, the runner
           writes the one it was asked for under its own rules. */
        m_traceFd = memfd_create("brellix-vcd", MFD_CLOEXEC);
        if (m_traceFd < 0) {
            m_failure = std::string("cannot start the chip host: ") + std::strerror(errno);
            close(pair[0]);
            close(pair[1]);
            return false;
        }
        args.emplace_back("--vcd");
        args.push_back(std::to_string(m_traceFd));
    }
    if (!options.wiring.empty()) {
        args.emplace_back("--wiring");
        args.push_back(options.wiring);
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        /* The host ends with the runner or the window, whatever ends them,
           and only then: a Ctrl+C at the terminal is theirs to act on. */
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (dup2(pair[1], STDIN_FILENO) < 0 || dup2(pair[1], STDOUT_FILENO) < 0
            || (m_traceFd >= 0 && fcntl(m_traceFd, F_SETFD, 0) != 0))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pair[1]);
    m_fd = pair[0];
    if (m_pid < 0) {
        m_failure = std::string("cannot start the chip host: ") + std::strerror(errno);
        return false;
    }
    std::string ready;
    if (!ReadLine(ready))
        return false;
    if (ready.compare(0, 6, "ready ") != 0) {
        m_failure = "the chip host " + options.host + " did not start: " + ready;
        Stop();
        return false;
    }
    if (m_debugged) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: waiting for avr-gdb on 127.0.0.1:%u\n", program_invocation_short_name,
            static_cast<unsigned>(options.gdbPort));
    }
    return true;
}

bool ChipSession::ReadLine(std::string& line)
{
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        const auto left = m_debugged
            ? std::chrono::milliseconds(-1)
            : std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        if (!m_debugged && left.count() <= 0) {
            m_timedOut = true;
            m_failure = "the chip ran past --timeout";
            Stop();
            return false;
        }
        pollfd ready = {m_fd, POLLIN, 0};
        const int polled
            = poll(&ready, 1, m_debugged ? -1 : static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
        if (polled < 0 && errno != EINTR) {
            m_failure = std::string("cannot read from the chip host: ") + std::strerror(errno);
            Stop();
            return false;
        }
        if (polled <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(m_fd, chunk, sizeof chunk);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            m_failure = "the chip host ended unexpectedly";
            Stop();
            return false;
        }
        if (got > 0)
            m_buffer.append(chunk, static_cast<size_t>(got));
    }
}

bool ChipSession::Ask(const std::string& command, std::string& reply)
{
    if (m_fd < 0)
        return false;
    const std::string line = command + "\n";
    if (send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        m_failure = "the chip host ended unexpectedly";
        Stop();
        return false;
    }
    if (!ReadLine(reply))
        return false;
    if (reply.compare(0, 6, "error ") == 0) {
        m_failure = "the chip host did not take '" + command + "': " + reply.substr(6);
        Stop();
        return false;
    }
    return true;
}

bool ChipSession::Misheard(const std::string& reply, const std::string& command)
{
    m_failure = "the chip host answered '";
    m_failure += reply;
    m_failure += "' to '";
    m_failure += command;
    m_failure += "'";
    Stop();
    return false;
}

bool ChipSession::AskState(const std::string& command)
{
    std::string reply;
    if (!Ask(command, reply))
        return false;
    /* what the firmware sent comes before the state */
    while (reply.compare(0, 7, "serial ") == 0) {
        if (!ParseSerialLine(reply, m_serial))
            return Misheard(reply, command);
        if (!ReadLine(reply))
            return false;
    }
    if (!ParseStateLine(reply, m_status)) {
        m_failure = "the chip host answered '" + reply + "' to '" + command + "'";
        Stop();
        return false;
    }
    return true;
}

bool ChipSession::Run(uint64_t ns, bool untilChange)
{
    return AskState((untilChange ? "wait " : "run ") + std::to_string(ns));
}

bool ChipSession::PinTrace(std::string& vcd, std::string& error) const
{
    vcd.clear();
    if (m_traceFd < 0 || lseek(m_traceFd, 0, SEEK_SET) != 0) { /* the host's offset is this one */
        error = "the chip host kept no trace of its pins";
        return false;
    }
    if (!ReadToEnd(m_traceFd, vcd, error))
        return false;
    /* The dump ends where the chip's time did, after its last change. */
    const size_t stamp = vcd.rfind("\n#");
    if (stamp == std::string::npos || std::strtoull(vcd.c_str() + stamp + 2, nullptr, 10) < m_status.ns)
        vcd += "#" + std::to_string(m_status.ns) + "\n";
    return true;
}

bool ChipSession::Resume()
{
    return AskState("resume");
}

bool ChipSession::Key(const std::string& name, bool down)
{
    return AskState("key " + name + (down ? " down" : " up"));
}

bool ChipSession::Turn(const std::string& encoder, bool clockwise)
{
    return AskState("turn " + encoder + (clockwise ? " cw" : " ccw"));
}

bool ChipSession::SetVoltage(const std::string& input, uint16_t mv)
{
    return AskState("voltage " + input + " " + std::to_string(mv));
}

bool ChipSession::WriteSerial(std::string_view bytes)
{
    static const char DIGITS[] = "0123456789abcdef";
    do {
        const std::string_view part = bytes.substr(0, CHIP_WRITE_BYTES_MAX);
        bytes.remove_prefix(part.size());
        std::string command = "write ";
        for (const char c : part) {
            command += DIGITS[static_cast<uint8_t>(c) >> 4];
            command += DIGITS[static_cast<uint8_t>(c) & 15];
        }
        if (!AskState(command))
            return false;
    } while (!bytes.empty());
    return true;
}

bool ChipSession::ReadPin(const std::string& pin, uint8_t& level)
{
    std::string reply;
    if (!Ask("pin " + pin, reply))
        return false;
    if (reply == "pin low" || reply == "pin high" || reply == "pin input") {
        level = reply == "pin low" ? 0 : reply == "pin high" ? 1 : 2;
        return true;
    }
    m_failure = "the chip host answered '" + reply + "' to 'pin " + pin + "'";
    Stop();
    return false;
}

bool ChipSession::ReadPanel(PanelView& panel)
{
    std::string reply;
    if (!Ask("panel", reply))
        return false;
    if (!ParsePanelLine(reply, m_display, panel)) {
        m_failure = "the chip host answered '" + reply + "' to 'panel'";
        Stop();
        return false;
    }
    return true;
}
