#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One JSON object on one line, built field by field. Floats carry 9
// significant digits, so each reads back as the same float; a value that is
// not finite has no JSON number and is written as null.
class JsonLine {
public:
    JsonLine& field(std::string_view name);  // the name of the next value
    JsonLine& value(float v);
    JsonLine& value(int64_t v);
    JsonLine& value(bool v);
    JsonLine& value(std::string_view text);
    JsonLine& null();
    JsonLine& raw(std::string_view json);  // an already formed JSON value
    JsonLine& beginObject();
    JsonLine& endObject();
    JsonLine& beginArray();
    JsonLine& endArray();

    // Shorthands for a named value.
    JsonLine& add(std::string_view name, float v) { return field(name).value(v); }
    JsonLine& add(std::string_view name, int64_t v) { return field(name).value(v); }
    JsonLine& add(std::string_view name, int32_t v) { return field(name).value(static_cast<int64_t>(v)); }
    JsonLine& add(std::string_view name, int16_t v) { return field(name).value(static_cast<int64_t>(v)); }
    JsonLine& add(std::string_view name, bool v) { return field(name).value(v); }
    JsonLine& add(std::string_view name, std::string_view text) { return field(name).value(text); }
    JsonLine& add(std::string_view name, const char* text) { return field(name).value(std::string_view(text)); }

    // The finished line, with its closing brace and line break.
    std::string line() const { return text_ + "}\n"; }

private:
    void separate();
    JsonLine& open(char bracket);   // an object or an array
    JsonLine& close(char bracket);

    std::string text_ = "{";
    bool first_ = true;     // no value yet in the innermost object or array
    bool named_ = false;    // a name was just written; its value follows without a comma
};

// A string as a JSON string literal. Bytes outside printable ASCII are
// escaped one by one, so a 40-character row stays 40 characters.
std::string jsonString(std::string_view text);
// Virtual microseconds as seconds: "12.5", "0.000001", "3".
std::string jsonSeconds(int64_t micros);
