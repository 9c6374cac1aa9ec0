// The remote protocol's packets ($...#checksum, acknowledged with + or -),
// the 0x03 of a Ctrl-C, and the chip's registers and memories as avr-gdb
// numbers them.
#include "gdb_stub.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <avr_eeprom.h>
#include <sim_core.h>

namespace {

enum : uint32_t {
    DATA_BASE = 0x800000,   /* avr-gdb's data space: registers, I/O, SRAM */
    EEPROM_BASE = 0x810000, /* ... and the EEPROM */
    EEPROM_END = 0x820000,
    REG_SREG = 32,
    REG_SP = 33,
    REG_PC = 34,
    REG_COUNT = 35,
    POLL_INSTRUCTIONS = 4096, /* how often a running chip looks for a Ctrl-C */
    SIGNAL_INT = 2,
    SIGNAL_TRAP = 5,
};

const char HEX[] = "0123456789abcdef";

void AppendHex(std::string& text, uint8_t byte)
{
    text += HEX[byte >> 4];
    text += HEX[byte & 0xF];
}

/* Little endian, as avr-gdb reads registers. */
std::string HexOf(uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        AppendHex(text, static_cast<uint8_t>(value >> (8 * i)));
    return text;
}

int Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool BytesOf(const std::string& hex, std::string& bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = Nibble(hex[i]);
        const int low = Nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high << 4 | low);
    }
    return true;
}

/* A hex number from at, at most 32 bits; false for none. */
bool ReadHex(const std::string& text, size_t& at, uint32_t& value)
{
    const size_t start = at;
    value = 0;
    for (; at < text.size() && Nibble(text[at]) >= 0; ++at)
        value = (value << 4) | static_cast<uint32_t>(Nibble(text[at]));
    return at != start && at - start <= 8;
}

/* "ADDR,LENGTH" from at, then the character after them. */
bool ReadRange(const std::string& text, size_t at, uint32_t& address, uint32_t& length, size_t& end)
{
    if (!ReadHex(text, at, address) || at >= text.size() || text[at] != ',')
        return false;
    ++at;
    if (!ReadHex(text, at, length))
        return false;
    end = at;
    return true;
}

uint8_t Sreg(const avr_t* avr)
{
    uint8_t sreg = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (avr->sreg[bit] != 0)
            sreg = static_cast<uint8_t>(sreg | (1u << bit));
    return sreg;
}

void SetSreg(avr_t* avr, uint8_t value)
{
    for (uint8_t bit = 0; bit < 8; ++bit)
        avr_sreg_set(avr, bit, (value >> bit) & 1u);
    avr->data[R_SREG] = value;
}

} // namespace

GdbStub::~GdbStub()
{
    Close();
    if (m_listener >= 0)
        close(m_listener);
}

bool GdbStub::Listen(uint16_t port, std::string& error)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1; /* a port whose last session is in TIME_WAIT may be listened on again */
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); /* never every interface */
    if (m_listener < 0 || setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
        || bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 1) != 0) {
        error = "cannot listen for avr-gdb on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
        return false;
    }
    return true;
}

void GdbStub::Descriptors(std::vector<int>& fds) const
{
    fds.push_back(m_connection >= 0 ? m_connection : m_listener);
}

void GdbStub::Serve()
{
    if (m_connection < 0)
        Accept();
    else
        Receive(false);
}

void GdbStub::WaitForRelease()
{
    while (m_held && !m_ended) {
        pollfd ready = {m_connection >= 0 ? m_connection : m_listener, POLLIN, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR)
            return;
        Serve();
    }
}

void GdbStub::Accept()
{
    const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    /* Each answer at once: the acknowledgement and the reply are two small
       writes, which Nagle's algorithm would hold for the peer's delayed ACK. */
    const int yes = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    m_connection = connection;
    m_held = true; /* avr-gdb takes a target as stopped when it attaches */
    m_watching = true;
}

void GdbStub::Close()
{
    if (m_connection >= 0)
        close(m_connection);
    m_connection = -1;
    m_input.clear();
    /* Without avr-gdb the chip runs on freely, nothing left to stop it. */
    m_breakpoints.clear();
    m_watchpoints.clear();
    m_held = m_stepping = m_watching = false;
}

bool GdbStub::Receive(bool wait)
{
    if (m_connection < 0)
        return false;
    char chunk[4096];
    const ssize_t got = recv(m_connection, chunk, sizeof chunk, wait ? 0 : MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    if (got <= 0) {
        Close();
        return false;
    }
    m_input.append(chunk, static_cast<size_t>(got));
    for (;;) {
        /* Acknowledgements and noise before a packet; a Ctrl-C among them. */
        const size_t start = m_input.find_first_of("$\x03");
        if (start == std::string::npos) {
            m_input.clear();
            break;
        }
        if (m_input[start] == '\x03') {
            m_input.erase(0, start + 1);
            if (!m_held)
                Halt("S" + HexOf(SIGNAL_INT, 1));
            continue;
        }
        const size_t hash = m_input.find('#', start);
        if (hash == std::string::npos || hash + 3 > m_input.size()) { /* the rest is still on its way */
            m_input.erase(0, start);
            break;
        }
        const std::string body = m_input.substr(start + 1, hash - start - 1);
        const int high = Nibble(m_input[hash + 1]);
        const int low = Nibble(m_input[hash + 2]);
        m_input.erase(0, hash + 3);
        uint8_t sum = 0;
        for (const char c : body)
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        const bool good = high >= 0 && low >= 0 && sum == (high << 4 | low);
        if (send(m_connection, good ? "+" : "-", 1, MSG_NOSIGNAL) != 1) {
            Close();
            return false;
        }
        if (good)
            Packet(body);
        if (m_connection < 0)
            return false;
    }
    return true;
}

void GdbStub::Reply(const std::string& text)
{
    if (m_connection < 0)
        return;
    uint8_t sum = 0;
    for (const char c : text)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    std::string packet = "$" + text + "#";
    AppendHex(packet, sum);
    for (size_t sent = 0; sent < packet.size();) {
        const ssize_t wrote = send(m_connection, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            Close();
            return;
        }
        sent += static_cast<size_t>(wrote);
    }
}

void GdbStub::Halt(const std::string& reply)
{
    m_held = true;
    m_stepping = false;
    Reply(reply);
}

void GdbStub::Release(bool step)
{
    if (m_ended) { /* nothing will run again: the continue ends at once */
        Reply("X" + HexOf(SIGNAL_TRAP, 1));
        return;
    }
    m_held = false;
    m_stepping = step;
    m_fresh = true;
    m_watching = true;
    for (Watchpoint& watch : m_watchpoints)
        watch.last.assign(m_avr->data + watch.address, m_avr->data + watch.address + watch.length);
}

void GdbStub::ChipEnded(uint8_t signal)
{
    m_ended = true;
    if (!m_held && m_connection >= 0)
        Halt("S" + HexOf(signal, 1));
}

bool GdbStub::Watch()
{
    if (m_connection < 0) {
        m_watching = false;
        return false;
    }
    if (m_pollCountdown-- == 0) {
        m_pollCountdown = POLL_INSTRUCTIONS;
        Receive(false);
        if (m_held || m_connection < 0)
            return m_held;
    }
    if (m_fresh) { /* where it was held: that instruction runs first */
        m_fresh = false;
        return false;
    }
    if (m_stepping) {
        Halt("S" + HexOf(SIGNAL_TRAP, 1));
        return true;
    }
    if (std::find(m_breakpoints.begin(), m_breakpoints.end(), m_avr->pc) != m_breakpoints.end()) {
        Halt("S" + HexOf(SIGNAL_TRAP, 1));
        return true;
    }
    for (Watchpoint& watch : m_watchpoints) {
        if (memcmp(watch.last.data(), m_avr->data + watch.address, watch.length) == 0)
            continue;
        watch.last.assign(m_avr->data + watch.address, m_avr->data + watch.address + watch.length);
        char address[16];
        snprintf(address, sizeof address, "%x", static_cast<unsigned>(watch.address + DATA_BASE));
        Halt("T" + HexOf(SIGNAL_TRAP, 1) + "watch:" + address + ";");
        return true;
    }
    return false;
}

std::string GdbStub::Registers() const
{
    std::string hex;
    for (uint32_t number = 0; number < REG_COUNT; ++number) {
        std::string one;
        Register(number, one);
        hex += one;
    }
    return hex;
}

bool GdbStub::Register(uint32_t number, std::string& hex) const
{
    if (number < 32)
        hex = HexOf(m_avr->data[number], 1);
    else if (number == REG_SREG)
        hex = HexOf(Sreg(m_avr), 1);
    else if (number == REG_SP)
        hex = HexOf(static_cast<uint32_t>(m_avr->data[R_SPL] | m_avr->data[R_SPH] << 8), 2);
    else if (number == REG_PC)
        hex = HexOf(m_avr->pc, 4);
    else
        return false;
    return true;
}

bool GdbStub::SetRegister(uint32_t number, const std::string& hex)
{
    std::string bytes;
    const size_t size = number < 33 ? 1 : number == REG_SP ? 2 : 4;
    if (number >= REG_COUNT || !BytesOf(hex, bytes) || bytes.size() != size)
        return false;
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(bytes[i]);
    if (number < 32) {
        m_avr->data[number] = static_cast<uint8_t>(value);
    } else if (number == REG_SREG) {
        SetSreg(m_avr, static_cast<uint8_t>(value));
    } else if (number == REG_SP) {
        m_avr->data[R_SPL] = static_cast<uint8_t>(value);
        m_avr->data[R_SPH] = static_cast<uint8_t>(value >> 8);
    } else {
        m_avr->pc = value & ~1u & m_avr->flashend;
    }
    return true;
}

uint8_t* GdbStub::Eeprom() const
{
    /* Asked with no buffer, the EEPROM's module hands out its own bytes
       (and says so by the pointer, whatever it returns). */
    avr_eeprom_desc_t eeprom = {nullptr, 0, m_avr->e2end + 1u};
    avr_ioctl(m_avr, AVR_IOCTL_EEPROM_GET, &eeprom);
    return eeprom.ee;
}

bool GdbStub::ReadMemory(uint32_t address, uint32_t length, std::string& hex) const
{
    hex.clear();
    if (address >= EEPROM_BASE && address < EEPROM_END) {
        const uint8_t* eeprom = Eeprom();
        const uint32_t start = address - EEPROM_BASE;
        if (eeprom == nullptr || start > m_avr->e2end || length > m_avr->e2end + 1u - start)
            return false;
        for (uint32_t i = 0; i < length; ++i)
            AppendHex(hex, eeprom[start + i]);
        return true;
    }
    const bool data = address >= DATA_BASE;
    const uint8_t* memory = data ? m_avr->data : m_avr->flash;
    const uint32_t size = data ? m_avr->ramend + 1u : m_avr->flashend + 1u;
    const uint32_t start = data ? address - DATA_BASE : address;
    if (start >= size || length > size - start)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        AppendHex(hex, data && start + i == R_SREG ? Sreg(m_avr) : memory[start + i]);
    return true;
}

bool GdbStub::WriteMemory(uint32_t address, const std::string& bytes)
{
    const auto length = static_cast<uint32_t>(bytes.size());
    if (address >= EEPROM_BASE && address < EEPROM_END) {
        uint8_t* eeprom = Eeprom();
        const uint32_t start = address - EEPROM_BASE;
        if (eeprom == nullptr || start > m_avr->e2end || length > m_avr->e2end + 1u - start)
            return false;
        memcpy(eeprom + start, bytes.data(), length);
        return true;
    }
    const bool data = address >= DATA_BASE;
    uint8_t* memory = data ? m_avr->data : m_avr->flash;
    const uint32_t size = data ? m_avr->ramend + 1u : m_avr->flashend + 1u;
    const uint32_t start = data ? address - DATA_BASE : address;
    if (start > size || length > size - start)
        return false;
    memcpy(memory + start, bytes.data(), length);
    if (data && start <= R_SREG && R_SREG < start + length)
        SetSreg(m_avr, memory[R_SREG]);
    return true;
}

void GdbStub::Point(const std::string& packet, bool insert)
{
    /* Z0/Z1 a breakpoint (software and hardware alike), Z2 a write
       watchpoint; read and access watchpoints are not offered. */
    uint32_t address = 0;
    uint32_t kind = 0;
    size_t end = 0;
    const char type = packet.size() > 2 && packet[2] == ',' ? packet[1] : '?';
    if ((type != '0' && type != '1' && type != '2') || !ReadRange(packet, 3, address, kind, end)) {
        Reply("");
        return;
    }
    if (type != '2') {
        const auto at = std::find(m_breakpoints.begin(), m_breakpoints.end(), address);
        if (insert && at == m_breakpoints.end())
            m_breakpoints.push_back(address);
        if (!insert && at != m_breakpoints.end())
            m_breakpoints.erase(at);
        Reply("OK");
        return;
    }
    const uint32_t start = address - DATA_BASE;
    if (address < DATA_BASE || address >= EEPROM_BASE || kind == 0 || start >= m_avr->ramend + 1u
        || kind > m_avr->ramend + 1u - start) {
        Reply("E01");
        return;
    }
    const auto same = [&](const Watchpoint& watch) { return watch.address == start && watch.length == kind; };
    m_watchpoints.erase(std::remove_if(m_watchpoints.begin(), m_watchpoints.end(), same), m_watchpoints.end());
    if (insert)
        m_watchpoints.push_back({start, kind, std::vector<uint8_t>(m_avr->data + start, m_avr->data + start + kind)});
    Reply("OK");
}

void GdbStub::Packet(const std::string& packet)
{
    const char command = packet.empty() ? '\0' : packet[0];
    uint32_t address = 0;
    uint32_t length = 0;
    size_t end = 0;
    std::string hex;
    switch (command) {
    case '?':
        Reply("S" + HexOf(SIGNAL_TRAP, 1));
        return;
    case 'g':
        Reply(Registers());
        return;
    case 'G': {
        bool ok = packet.size() >= 1 + 2 * 39;
        for (uint32_t number = 0, at = 1; ok && number < REG_COUNT; ++number) {
            const size_t size = number < 33 ? 2 : number == REG_SP ? 4 : 8;
            ok = SetRegister(number, packet.substr(at, size));
            at += static_cast<uint32_t>(size);
        }
        Reply(ok ? "OK" : "E01");
        return;
    }
    case 'p': {
        size_t at = 1;
        Reply(ReadHex(packet, at, address) && Register(address, hex) ? hex : "E01");
        return;
    }
    case 'P': {
        size_t at = 1;
        const bool ok = ReadHex(packet, at, address) && at < packet.size() && packet[at] == '='
            && SetRegister(address, packet.substr(at + 1));
        Reply(ok ? "OK" : "E01");
        return;
    }
    case 'm':
        Reply(ReadRange(packet, 1, address, length, end) && ReadMemory(address, length, hex) ? hex : "E01");
        return;
    case 'M': {
        std::string bytes;
        const bool ok = ReadRange(packet, 1, address, length, end) && end < packet.size() && packet[end] == ':'
            && BytesOf(packet.substr(end + 1), bytes) && bytes.size() == length && WriteMemory(address, bytes);
        Reply(ok ? "OK" : "E01");
        return;
    }
    case 'X': {
        /* Binary: '}' escapes the next byte, XORed with 0x20. */
        std::string bytes;
        bool ok = ReadRange(packet, 1, address, length, end) && end < packet.size() && packet[end] == ':';
        for (size_t i = end + 1; ok && i < packet.size(); ++i)
            bytes += packet[i] == '}' && i + 1 < packet.size() ? static_cast<char>(packet[++i] ^ 0x20) : packet[i];
        Reply(ok && bytes.size() == length && WriteMemory(address, bytes) ? "OK" : "E01");
        return;
    }
    case 'c':
    case 's': {
        size_t at = 1;
        if (packet.size() > 1 && ReadHex(packet, at, address))
            m_avr->pc = address & ~1u & m_avr->flashend;
        Release(command == 's');
        return;
    }
    case 'Z':
    case 'z':
        Point(packet, command == 'Z');
        return;
    case 'D':
        Reply("OK");
        Close();
        return;
    case 'k':
        Close(); /* the runner's chip is not avr-gdb's to end: it runs on, as after a detach */
        return;
    case 'H':
        Reply("OK");
        return;
    default:
        break;
    }
    if (packet.compare(0, 10, "qSupported") == 0)
        Reply("PacketSize=1000");
    else if (packet == "qAttached")
        Reply("1");
    else
        Reply(""); /* not offered: avr-gdb does without */
}
