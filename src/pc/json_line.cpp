/*
 * Builds JSON text piece by piece in text_. Names, values and opening brackets pass through
 * separate(), which puts in the commas; first_ and named_ carry what it must know from one call to
 * the next. Callers pair the brackets and follow each field name with its value.
 */
#include "pc/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string jsonString(std::string_view text) {
    std::string s = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += ch;
        } else if (c < 0x20 || c > 0x7e) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        } else {
            s += ch;
        }
    }
    return s + "\"";
}

std::string jsonSeconds(int64_t micros) {
    const bool negative = micros < 0;
    // Adding 1 before negating keeps the lowest int64_t from overflowing: -5 becomes 4, then 5.
    const uint64_t m = negative ? static_cast<uint64_t>(-(micros + 1)) + 1 : static_cast<uint64_t>(micros);
    std::string s = (negative ? "-" : "") + std::to_string(m / 1'000'000);
    if (const uint64_t fraction = m % 1'000'000) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06llu", static_cast<unsigned long long>(fraction));
        std::string digits = buf;
        // For 1500000 the digits 500000 are cut to 5, giving 1.5; a zero fraction never gets here,
        // so a digit remains.
        digits.erase(digits.find_last_not_of('0') + 1);
        s += "." + digits;
    }
    return s;
}

void JsonLine::separate() {
    // A value straight after its name takes no comma; the name has already dealt with first_.
    if (named_) {
        named_ = false;
        return;
    }
    if (!first_) text_ += ',';
    first_ = false;
}

JsonLine& JsonLine::field(std::string_view name) {
    separate();
    text_ += jsonString(name);
    text_ += ':';
    named_ = true;
    return *this;
}

JsonLine& JsonLine::value(float v) {
    // JSON has no number for infinity or NaN.
    if (!std::isfinite(v)) return null();
    char buf[32];
#if defined(__cpp_lib_to_chars)
    // The same digits as printf's "%.9g", without its locale and format parsing.
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 9).ptr;
    return raw(std::string_view(buf, static_cast<size_t>(end - buf)));
#else
    // A standard library without to_chars for floats (the browser build's).
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return raw(buf);
#endif
}

JsonLine& JsonLine::value(int64_t v) { return raw(std::to_string(v)); }
JsonLine& JsonLine::value(bool v) { return raw(v ? "true" : "false"); }
JsonLine& JsonLine::value(std::string_view text) { return raw(jsonString(text)); }
JsonLine& JsonLine::null() { return raw("null"); }

JsonLine& JsonLine::raw(std::string_view json) {
    separate();
    text_ += json;
    return *this;
}

JsonLine& JsonLine::beginObject() { return open('{'); }
JsonLine& JsonLine::endObject() { return close('}'); }
JsonLine& JsonLine::beginArray() { return open('['); }
JsonLine& JsonLine::endArray() { return close(']'); }

JsonLine& JsonLine::open(char bracket) {
    separate();
    text_ += bracket;
    first_ = true;
    return *this;
}

JsonLine& JsonLine::close(char bracket) {
    text_ += bracket;
    // The closed bracket is itself an item of the level around it, so whatever follows there needs
    // a comma.
    first_ = false;
    return *this;
}
