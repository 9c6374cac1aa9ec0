// Recursive descent over the text, one character at a time, so that the
// line and column of every value are known where it starts. Numbers are
// read with from_chars: the locale a window sets never changes them.
#include "chip/json_reader.h"

#include <charconv>
#include <set>

namespace {

struct Thrown {
    JsonFault fault;
};

class JsonParser {
public:
    explicit JsonParser(std::string_view text)
        : m_text(text)
    { }

    void Parse(JsonValue& root)
    {
        if (m_text.size() > JSON_TEXT_MAX)
            Fail("the text is " + std::to_string(m_text.size()) + " bytes; a JSON file here is at most "
                + std::to_string(JSON_TEXT_MAX));
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3; /* a byte order mark, as some editors write one */
        SkipSpace();
        if (AtEnd())
            Fail("the text is empty: no JSON value in it");
        Value(root, 0);
        SkipSpace();
        if (!AtEnd())
            Fail("text after the JSON value: " + Shown());
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    /* One byte on; a UTF-8 continuation byte is no column of its own. */
    void Step()
    {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos++]);
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++m_column;
        }
    }

    [[noreturn]] void Fail(const std::string& message) const { FailAt(m_line, m_column, message); }
    [[noreturn]] static void FailAt(uint32_t line, uint32_t column, const std::string& message)
    {
        throw Thrown{{line, column, message}};
    }

    /* What stands here, for a message. */
    std::string Shown() const
    {
        if (AtEnd())
            return "the end of the text";
        const unsigned char c = static_cast<unsigned char>(Peek());
        if (c < 0x20 || c >= 0x7F) {
            static const char HEX[] = "0123456789abcdef";
            return std::string("byte 0x") + HEX[c >> 4] + HEX[c & 15];
        }
        return std::string("'") + static_cast<char>(c) + "'";
    }

    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            Step();
    }

    void Value(JsonValue& value, uint32_t depth)
    {
        if (++m_values > JSON_VALUES_MAX)
            Fail("more than " + std::to_string(JSON_VALUES_MAX) + " values in the text");
        value.line = m_line;
        value.column = m_column;
        const char c = Peek();
        if (c == '{' || c == '[') {
            if (depth == JSON_DEPTH_MAX)
                Fail("arrays and objects nested more than " + std::to_string(JSON_DEPTH_MAX) + " deep");
            if (c == '{')
                Object(value, depth + 1);
            else
                Array(value, depth + 1);
        } else if (c == '"') {
            value.kind = JsonValue::Kind::String;
            String(value.text);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            Number(value);
        } else if (Word("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
        } else if (Word("false")) {
            value.kind = JsonValue::Kind::Bool;
        } else if (Word("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            Fail("a JSON value (an object, array, string, number, true, false or null) is expected, not " + Shown());
        }
    }

    bool Word(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            Step();
        return true;
    }

    void Object(JsonValue& value, uint32_t depth)
    {
        value.kind = JsonValue::Kind::Object;
        std::set<std::string> names;
        Step(); /* { */
        SkipSpace();
        if (Peek() == '}') {
            Step();
            return;
        }
        for (;;) {
            if (Peek() != '"')
                Fail("an object's member starts with its name in double quotes, not " + Shown());
            JsonMember member;
            member.line = m_line;
            member.column = m_column;
            String(member.name);
            if (!names.insert(member.name).second)
                FailAt(member.line, member.column, "the member \"" + member.name + "\" is given twice");
            SkipSpace();
            if (Peek() != ':')
                Fail("':' is expected after the member's name, not " + Shown());
            Step();
            SkipSpace();
            Value(member.value, depth);
            value.members.push_back(std::move(member));
            SkipSpace();
            if (Peek() == '}') {
                Step();
                return;
            }
            if (Peek() != ',')
                Fail("',' or '}' is expected after an object's member, not " + Shown());
            Step();
            SkipSpace();
        }
    }

    void Array(JsonValue& value, uint32_t depth)
    {
        value.kind = JsonValue::Kind::Array;
        Step(); /* [ */
        SkipSpace();
        if (Peek() == ']') {
            Step();
            return;
        }
        for (;;) {
            value.items.emplace_back();
            Value(value.items.back(), depth);
            SkipSpace();
            if (Peek() == ']') {
                Step();
                return;
            }
            if (Peek() != ',')
                Fail("',' or ']' is expected after an array's item, not " + Shown());
            Step();
            SkipSpace();
        }
    }

    void Number(JsonValue& value)
    {
        value.kind = JsonValue::Kind::Number;
        const size_t start = m_pos;
        const uint32_t line = m_line;
        const uint32_t column = m_column;
        auto digits = [&] {
            size_t count = 0;
            for (; Peek() >= '0' && Peek() <= '9'; ++count)
                Step();
            return count;
        };
        if (Peek() == '-')
            Step();
        if (Peek() == '0') {
            Step();
        } else if (digits() == 0) {
            FailAt(line, column, "a number has digits after its '-'");
        }
        if (Peek() == '.') {
            Step();
            if (digits() == 0)
                Fail("a number has digits after its '.', not " + Shown());
        }
        if (Peek() == 'e' || Peek() == 'E') {
            Step();
            if (Peek() == '+' || Peek() == '-')
                Step();
            if (digits() == 0)
                Fail("a number's exponent has digits, not " + Shown());
        }
        if (Peek() >= '0' && Peek() <= '9')
            FailAt(line, column, "a number does not start with 0 unless it is 0 or 0.something");
        value.text = std::string(m_text.substr(start, m_pos - start));
        const char* first = value.text.c_str();
        const std::from_chars_result read = std::from_chars(first, first + value.text.size(), value.number);
        if (read.ec != std::errc() || read.ptr != first + value.text.size())
            FailAt(line, column, "the number " + value.text + " is out of range");
    }

    /* Four hex digits of a \u escape. */
    uint32_t Hex4()
    {
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                Fail("\\u takes four hexadecimal digits, not " + Shown());
            code = code * 16 + static_cast<uint32_t>(digit);
            Step();
        }
        return code;
    }

    static void PutUtf8(uint32_t code, std::string& out)
    {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    void Escape(std::string& out)
    {
        Step(); /* \ */
        const char c = Peek();
        static const std::string_view FROM = "\"\\/bfnrt";
        static const std::string_view TO = "\"\\/\b\f\n\r\t";
        const size_t simple = AtEnd() ? std::string_view::npos : FROM.find(c);
        if (simple != std::string_view::npos) {
            out.push_back(TO[simple]);
            Step();
            return;
        }
        if (c != 'u')
            Fail("no escape \\" + std::string(AtEnd() ? "" : std::string(1, c))
                + ": JSON has \\\" \\\\ \\/ \\b \\f "
                  "\\n \\r \\t and \\uXXXX");
        Step();
        uint32_t code = Hex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            Fail("a \\u low surrogate (\\uDC00-\\uDFFF) with no high one before it");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_text.substr(m_pos, 2) != "\\u")
                Fail("a \\u high surrogate is followed by its low one, \\uDC00-\\uDFFF");
            Step();
            Step();
            const uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                Fail("a \\u high surrogate is followed by its low one, \\uDC00-\\uDFFF");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        PutUtf8(code, out);
    }

    /* One UTF-8 character as it is written, checked: no overlong form, no
       surrogate, nothing above U+10FFFF. */
    void Utf8(std::string& out)
    {
        const unsigned char lead = static_cast<unsigned char>(Peek());
        const size_t length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0       ? 2
            : (lead & 0xF0) == 0xE0       ? 3
            : (lead & 0xF8) == 0xF0       ? 4
                                          : 0;
        if (length == 0 || m_pos + length > m_text.size())
            Fail("a string holds UTF-8, not " + Shown());
        uint32_t code = length == 1 ? uint32_t{lead} : static_cast<uint32_t>(lead & (0x7F >> length));
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(m_text[m_pos + i]);
            if ((next & 0xC0) != 0x80)
                Fail("a string holds UTF-8, not " + Shown());
            code = (code << 6) | (next & 0x3F);
        }
        static const uint32_t LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < LEAST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            Fail("a string holds UTF-8, not " + Shown());
        for (size_t i = 0; i < length; ++i) {
            out.push_back(Peek());
            Step();
        }
    }

    void String(std::string& out)
    {
        const uint32_t line = m_line;
        const uint32_t column = m_column;
        Step(); /* " */
        for (;;) {
            if (AtEnd())
                FailAt(line, column, "the string is not closed: no '\"' before the end of the text");
            const unsigned char c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                Step();
                return;
            }
            if (c < 0x20)
                Fail("a control character in a string (" + Shown() + "): write it as an escape such as \\n");
            if (c == '\\')
                Escape(out);
            else
                Utf8(out);
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    uint32_t m_line = 1;
    uint32_t m_column = 1;
    uint32_t m_values = 0;
};

} // namespace

const JsonValue* JsonValue::Member(std::string_view name) const
{
    for (const JsonMember& member : members)
        if (member.name == name)
            return &member.value;
    return nullptr;
}

bool ParseJson(std::string_view text, JsonValue& root, JsonFault& fault)
{
    root = JsonValue();
    try {
        JsonParser(text).Parse(root);
    } catch (const Thrown& thrown) {
        fault = thrown.fault;
        root = JsonValue();
        return false;
    }
    return true;
}

const char* JsonKindName(JsonValue::Kind kind)
{
    switch (kind) {
    case JsonValue::Kind::Null:
        return "null";
    case JsonValue::Kind::Bool:
        return "a boolean";
    case JsonValue::Kind::Number:
        return "a number";
    case JsonValue::Kind::String:
        return "a string";
    case JsonValue::Kind::Array:
        return "an array";
    case JsonValue::Kind::Object:
        return "an object";
    }
    return "a value";
}
