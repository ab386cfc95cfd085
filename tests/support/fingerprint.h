#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/text_sink.h"

// A sink that keeps nothing: it hashes what is written (FNV-1a 64) and notes
// whether a field came out as null, the trace's word for a value that is not finite.
class Fingerprint final : public TextSink {
public:
    uint64_t hash() const { return hash_; }
    bool nullSeen() const { return nullSeen_; }

    void write(std::string_view text) override {
        for (const char ch : text) see(ch);
    }

private:
    void see(char ch) {
        hash_ = (hash_ ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
        static constexpr char word[] = ":null";
        matched_ = ch == word[matched_] ? matched_ + 1 : (ch == word[0] ? 1 : 0);
        if (matched_ == sizeof word - 1) {
            nullSeen_ = true;
            matched_ = 0;
        }
    }
    uint64_t hash_ = 0xcbf29ce484222325ull;
    size_t matched_ = 0;
    bool nullSeen_ = false;
};
