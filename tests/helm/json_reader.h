/*
 * Parses JSON text by recursive descent into a tree of values that own their strings, so the tree
 * outlives the text. The line splitter gives each non-empty line to a reader of its own, whose
 * single position moves forward through value, string and number parsing. Malformed input that the
 * parser detects ends in an exception, so a bad line yields no partial list.
 */
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Just enough JSON to read back the transcript and the trace, one value a line.
struct Json {
    // Tells which member below holds the value; the others keep their defaults, so asking a text
    // for its number gives 0 and no error.
    enum class Kind { null, boolean, number, text, array, object } kind = Kind::null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json, std::less<>> fields;

    // A missing name throws instead of yielding a null value, so optional fields need has() first.
    const Json& operator[](std::string_view name) const {
        const auto f = fields.find(name);
        if (f == fields.end()) throw std::out_of_range("no field " + std::string(name));
        return f->second;
    }
    const Json& operator[](size_t k) const { return items.at(k); }
    bool has(std::string_view name) const { return fields.find(name) != fields.end(); }
    float asFloat() const { return static_cast<float>(number); }
    int asInt() const { return static_cast<int>(number); }
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : s_(text) { }

    Json read() {
        Json v = value();
        blanks();
        if (at_ != s_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        // The position counts from the start of the reader's own text, which for readJsonLines is
        // one line.
        throw std::runtime_error(std::string(what) + " at " + std::to_string(at_));
    }
    void blanks() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool take(char c) {
        blanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail("unexpected character");
    }
    bool word(std::string_view w) {
        // Compares at the current position without skipping blanks, so value() skips them first;
        // on a mismatch nothing is consumed.
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (c == '\\') {
                if (at_ >= s_.size()) fail("unfinished escape");
                const char e = s_[at_++];
                if (e == 'u') {
                    c = static_cast<char>(std::strtol(std::string(s_.substr(at_, 4)).c_str(), nullptr, 16));
                    at_ += 4;
                } else {
                    // Any other escaped character stands for itself, which covers the quote, the
                    // backslash and the slash.
                    c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
                }
            }
            out.push_back(c);
        }
        expect('"');
        return out;
    }
    Json value() {
        Json v;
        blanks();
        if (at_ >= s_.size()) fail("no value");
        const char c = s_[at_];
        if (c == '{') {
            v.kind = Json::Kind::object;
            ++at_;
            // The empty object is settled here because the loop demands a member on each pass,
            // also after a comma.
            if (take('}')) return v;
            do {
                blanks();
                std::string name = string();
                expect(':');
                // emplace keeps the first value when a name occurs twice.
                v.fields.emplace(std::move(name), value());
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            v.kind = Json::Kind::array;
            ++at_;
            if (take(']')) return v;
            do v.items.push_back(value());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = Json::Kind::text;
            v.text = string();
        } else if (word("true")) {
            v.kind = Json::Kind::boolean;
            v.flag = true;
        } else if (word("false")) {
            v.kind = Json::Kind::boolean;
        } else if (word("null")) {
        } else {
            v.kind = Json::Kind::number;
            // strtod needs a terminated string, which a view does not promise, hence a copy, cut
            // at 40 characters.
            const std::string rest(s_.substr(at_, 40));
            char* end = nullptr;
            v.number = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str()) fail("not a number");
            // Steps over just what strtod used: for "12.5," that is 4, leaving the comma to the
            // caller.
            at_ += static_cast<size_t>(end - rest.c_str());
        }
        return v;
    }

    // Only a view: the text must live as long as the reader.
    std::string_view s_;
    size_t at_ = 0;
};

inline std::vector<Json> readJsonLines(const std::string& text) {
    std::vector<Json> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        // For "1\n\n2" the second pass finds end equal to from and adds nothing; a line of blanks
        // alone still reaches the reader and throws.
        if (end > from) lines.push_back(JsonReader(std::string_view(text).substr(from, end - from)).read());
        from = end + 1;
    }
    return lines;
}
