// A small strict JSON reader (RFC 8259) for the files a board comes in
// from outside: a tree of values, each with the line and column it starts
// at, so that whoever reads the tree can say where a value is wrong. The
// whole text is checked first: one fault, at its place, or the tree.
#ifndef BRELLIX_CHIP_JSON_READER_H
#define BRELLIX_CHIP_JSON_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                /* a string's UTF-8; a number as it is written */
    std::vector<JsonValue> items;    /* an array's */
    std::vector<JsonMember> members; /* an object's, in the file's order, each name once */
    uint32_t line = 0;               /* 1-based */
    uint32_t column = 0;             /* 1-based, in characters */

    /** The member of that name; null for none (or not an object). */
    const JsonValue* Member(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    uint32_t line = 0; /* where its name starts */
    uint32_t column = 0;
    JsonValue value;
};

enum : uint32_t {
    JSON_DEPTH_MAX = 64,          /* arrays and objects within each other */
    JSON_TEXT_MAX = 1024 * 1024,  /* bytes of a whole text */
    JSON_VALUES_MAX = 100 * 1000, /* values in it, each a node of the tree */
};

struct JsonFault {
    uint32_t line = 0;
    uint32_t column = 0;
    std::string message;
};

/** text as one JSON value (a UTF-8 byte order mark before it allowed);
    false with the fault's place and what is wrong. */
bool ParseJson(std::string_view text, JsonValue& root, JsonFault& fault);

/** "a string", "an object", ...: what a value is, for messages. */
const char* JsonKindName(JsonValue::Kind kind);

#endif
