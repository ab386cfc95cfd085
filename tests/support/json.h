#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Enough JSON to read back one line of a transcript or a trace.
struct Json {
    enum class Kind { null, boolean, number, text, array, object } kind = Kind::null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json, std::less<>> fields;

    const Json& operator[](std::string_view name) const {
        const auto f = fields.find(name);
        if (f == fields.end()) throw std::out_of_range("no field " + std::string(name));
        return f->second;
    }
    const Json& operator[](size_t k) const { return items.at(k); }
    bool has(std::string_view name) const { return fields.count(std::string(name)) != 0; }
    float asFloat() const { return static_cast<float>(number); }
    int asInt() const { return static_cast<int>(number); }
};

Json parseJson(std::string_view text);
// Every line of a JSON Lines text.
std::vector<Json> parseJsonLines(std::string_view text);
