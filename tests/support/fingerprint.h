#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

// A stream that keeps nothing: it hashes what is written (FNV-1a 64) and notes
// whether a field came out as null, the trace's word for a value that is not finite.
class Fingerprint : public std::streambuf {
public:
    uint64_t hash() const { return hash_; }
    bool nullSeen() const { return nullSeen_; }

protected:
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof()) see(static_cast<char>(ch));
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize k = 0; k < n; ++k) see(s[k]);
        return n;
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
