#include "support/json.h"

#include <cstdlib>

namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    Json document() {
        Json v = value();
        blanks();
        if (at_ != s_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string(what) + " at " + std::to_string(at_) + " in " + std::string(s_));
    }
    void blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
    }
    bool take(std::string_view word) {
        if (s_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    void expect(char c) {
        blanks();
        if (at_ >= s_.size() || s_[at_] != c) fail("unexpected character");
        ++at_;
    }

    std::string string() {
        expect('"');
        std::string out;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (c == '\\') {
                if (at_ >= s_.size()) fail("broken escape");
                c = s_[at_++];
                if (c == 'u') {
                    if (at_ + 4 > s_.size()) fail("broken escape");
                    out += static_cast<char>(std::strtol(std::string(s_.substr(at_, 4)).c_str(), nullptr, 16));
                    at_ += 4;
                    continue;
                }
                if (c == 'n') c = '\n';
                if (c == 't') c = '\t';
            }
            out += c;
        }
        expect('"');
        return out;
    }

    Json value() {
        blanks();
        Json v;
        if (at_ >= s_.size()) fail("no value");
        const char c = s_[at_];
        if (c == '{') {
            v.kind = Json::Kind::object;
            ++at_;
            blanks();
            if (take("}")) return v;
            do {
                std::string name = string();
                expect(':');
                v.fields[name] = value();
                blanks();
            } while (take(","));
            expect('}');
        } else if (c == '[') {
            v.kind = Json::Kind::array;
            ++at_;
            blanks();
            if (take("]")) return v;
            do {
                v.items.push_back(value());
                blanks();
            } while (take(","));
            expect(']');
        } else if (c == '"') {
            v.kind = Json::Kind::text;
            v.text = string();
        } else if (take("true")) {
            v.kind = Json::Kind::boolean;
            v.flag = true;
        } else if (take("false")) {
            v.kind = Json::Kind::boolean;
        } else if (take("null")) {
            v.kind = Json::Kind::null;
        } else {
            v.kind = Json::Kind::number;
            const std::string rest(s_.substr(at_));
            char* end = nullptr;
            v.number = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str()) fail("not a value");
            at_ += static_cast<size_t>(end - rest.c_str());
        }
        return v;
    }

    std::string_view s_;
    size_t at_ = 0;
};

}  // namespace

Json parseJson(std::string_view text) { return Reader(text).document(); }

std::vector<Json> parseJsonLines(std::string_view text) {
    std::vector<Json> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) out.push_back(parseJson(line));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return out;
}
