// Exact decimal arithmetic: "0.1s" is 100 ms, "0.0005s" is no whole number
// of milliseconds, and nothing is rounded through a float.
#include "scenario/duration.h"

#include "scenario/cell_text.h"

namespace {

// Each unit is a whole number of milliseconds, which is what lets the parser stay in integers.
struct Unit {
    std::string_view name;
    uint64_t ms;
};
// Names are matched whole, so "m" is unknown and is not taken for "min" or "ms".
constexpr Unit UNITS[] = {{"ms", 1}, {"s", 1000}, {"min", 60'000}, {"h", 3'600'000}};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Keeps the digits before and after the point as separate integers and joins them at the end. For
// "1.5min", whole is 1, fraction 5 and scale 10, so 60000 + 5 * 60000 / 10 gives 90000. On failure
// why is set, and ms may already have been overwritten.
bool ParseDuration(std::string_view key, std::string_view text, uint64_t& ms, std::string& why)
{
    const std::string quoted = Quoted(text);
    size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        why = std::string(key) + " must not be below zero: " + quoted;
        return false;
    }
    uint64_t whole = 0;
    bool tooLong = false;
    // Overflow is only noted, and the loop still eats every digit, so a missing or unknown unit is
    // reported ahead of the length.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        tooLong |= __builtin_mul_overflow(whole, 10u, &whole)
            || __builtin_add_overflow(whole, static_cast<uint64_t>(text[i] - '0'), &whole);
    if (i == 0) {
        why = std::string(key) + " must be a number with a unit (ms, s, min or h), not " + quoted;
        return false;
    }
    std::string_view fractionDigits;
    if (i < text.size() && text[i] == '.') {
        const size_t start = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        fractionDigits = text.substr(start, i - start);
        if (fractionDigits.empty()) {
            why = std::string(key) + " must be a number with a unit (ms, s, min or h), not " + quoted;
            return false;
        }
        // Zeros at the end add nothing and must not count towards the digit limit: "1.500000000s"
        // is as good as "1.5s".
        while (!fractionDigits.empty() && fractionDigits.back() == '0')
            fractionDigits.remove_suffix(1);
    }
    const std::string_view unitName = text.substr(i);
    if (unitName.empty()) {
        why = std::string(key) + " " + quoted + " has no unit: write ms, s, min or h after the number";
        return false;
    }
    const Unit* unit = nullptr;
    for (const Unit& u : UNITS)
        if (u.name == unitName)
            unit = &u;
    if (unit == nullptr) {
        why = std::string(key) + " " + quoted + " has an unknown unit " + Quoted(unitName) + ": use ms, s, min or h";
        return false;
    }
    /* An hour is 2^7 * 3^2 * 5^5 ms, so a fraction with more than seven
       digits after the point (trailing zeros aside) is never whole. */
    uint64_t fraction = 0;
    uint64_t scale = 1;
    // Eight digits are enough to keep the products below far from 64-bit overflow; a longer
    // fraction is refused by its size anyway.
    for (char c : fractionDigits.substr(0, 8)) {
        fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
        scale *= 10;
    }
    // "0.0005s" gives 5 * 1000 % 10000 = 5000 and is refused, while "0.0005h" gives 18000000 %
    // 10000 = 0 and is 1800 ms.
    if (fractionDigits.size() > 7 || fraction * unit->ms % scale != 0) {
        why = std::string(key) + " " + quoted + " is not a whole number of milliseconds";
        return false;
    }
    const uint64_t fractionMs = fraction * unit->ms / scale;
    tooLong |= __builtin_mul_overflow(whole, unit->ms, &ms) || __builtin_add_overflow(ms, fractionMs, &ms);
    if (tooLong) {
        why = std::string(key) + " " + quoted + " is too long for the clock's 64-bit milliseconds";
        return false;
    }
    return true;
}

// Takes the largest unit that divides exactly, so nothing is lost: 5400000 is "90min" and 1500 is
// "1500ms". Zero would divide by every unit, so it is kept out of the loop and gives "0ms".
std::string FormatDuration(uint64_t ms)
{
    for (const Unit& unit : {Unit{"h", 3600000}, Unit{"min", 60000}, Unit{"s", 1000}})
        if (ms != 0 && ms % unit.ms == 0)
            return std::to_string(ms / unit.ms) + std::string(unit.name);
    return std::to_string(ms) + "ms";
}
