#include "frontends/terminal/key_decoder.h"

#include <cstdlib>

namespace terminal {

namespace {

constexpr char ESC = '\x1b';

// The key of a "CSI n ~" sequence, by n.
KeyCode functionKeyOfNumber(int n) {
    switch (n) {
    case 1:
    case 7: return keys::Home;
    case 2: return keys::Insert;
    case 3: return keys::Delete;
    case 4:
    case 8: return keys::End;
    case 5: return keys::PageUp;
    case 6: return keys::PageDown;
    case 11: return keys::F1;
    case 12: return keys::F1 + 1;
    case 13: return keys::F1 + 2;
    case 14: return keys::F1 + 3;
    case 15: return keys::F1 + 4;
    case 17: return keys::F1 + 5;
    case 18: return keys::F1 + 6;
    case 19: return keys::F1 + 7;
    case 20: return keys::F1 + 8;
    case 21: return keys::F1 + 9;
    case 23: return keys::F1 + 10;
    case 24: return keys::F1 + 11;
    default: return 0;
    }
}

KeyCode arrowOrF1to4(char final) {
    switch (final) {
    case 'A': return keys::Up;
    case 'B': return keys::Down;
    case 'C': return keys::Right;
    case 'D': return keys::Left;
    case 'H': return keys::Home;
    case 'F': return keys::End;
    case 'P': return keys::F1;
    case 'Q': return keys::F1 + 1;
    case 'R': return keys::F1 + 2;
    case 'S': return keys::F1 + 3;
    default: return 0;
    }
}

// The key a complete sequence stands for, 0 for one the game has no key for.
KeyCode keyOfSequence(const std::string& s) {
    if (s.size() < 3) return 0;
    const char final = s.back();
    if (s[1] == 'O') return arrowOrF1to4(final);
    // The Linux console sends F1 to F5 as CSI [ A to CSI [ E.
    if (s.size() == 4 && s[2] == '[') return final >= 'A' && final <= 'E' ? keys::F1 + (final - 'A') : 0;
    const std::string params = s.substr(2, s.size() - 3);
    if (!params.empty() && (params[0] < '0' || params[0] > '9') && params[0] != ';') return 0;  // a reply
    if (final == '~') return functionKeyOfNumber(std::atoi(params.c_str()));
    if (params.empty() || params.rfind("1;", 0) == 0) return arrowOrF1to4(final);
    return 0;
}

}  // namespace

std::vector<KeyCode> KeyDecoder::feed(std::string_view bytes) {
    std::vector<KeyCode> keys;
    for (const char b : bytes) take(b, keys);
    return keys;
}

std::vector<KeyCode> KeyDecoder::flush() {
    std::vector<KeyCode> keys;
    if (held_.empty()) return keys;
    const std::string rest = held_.substr(1);
    held_.clear();
    keys.push_back(keys::Escape);
    for (const char b : rest) take(b, keys);
    if (!held_.empty()) {  // the rest began a sequence of its own that did not end either
        const auto more = flush();
        keys.insert(keys.end(), more.begin(), more.end());
    }
    return keys;
}

void KeyDecoder::take(char byte, std::vector<KeyCode>& keys) {
    const unsigned char u = static_cast<unsigned char>(byte);
    if (held_.empty()) {
        plainByte(u, keys);
        return;
    }
    if (held_.size() == 1) {
        if (byte == '[' || byte == 'O' || byte == '_') {
            held_ += byte;
            return;
        }
        // ESC and another key at once: Escape, then that key.
        held_.clear();
        keys.push_back(keys::Escape);
        plainByte(u, keys);
        return;
    }
    // An application program command (kitty's answers about images) runs
    // to the string terminator, ESC \\, and is no key.
    if (held_[1] == '_') {
        held_ += byte;
        if (held_.size() >= 4 && held_.ends_with("\x1b\\")) held_.clear();
        return;
    }
    if (held_[1] == 'O') {
        held_ += byte;
        finishSequence(keys);
        return;
    }
    // CSI: parameters and intermediates until a final byte.
    if (held_.size() == 2 && byte == '[') {  // the Linux console's function keys
        held_ += byte;
        return;
    }
    if (held_.size() == 3 && held_[2] == '[') {
        held_ += byte;
        finishSequence(keys);
        return;
    }
    if (u >= 0x20 && u <= 0x3F) {
        held_ += byte;
        return;
    }
    if (u >= 0x40 && u <= 0x7E) {
        held_ += byte;
        finishSequence(keys);
        return;
    }
    // A broken sequence: drop it and read the byte afresh.
    held_.clear();
    plainByte(u, keys);
}

void KeyDecoder::finishSequence(std::vector<KeyCode>& keys) {
    if (const KeyCode k = keyOfSequence(held_)) keys.push_back(k);
    held_.clear();
}

void KeyDecoder::plainByte(unsigned char byte, std::vector<KeyCode>& keys) {
    const bool lineFeedOfEnter = byte == '\n' && afterCarriageReturn_;
    afterCarriageReturn_ = byte == '\r';
    if (lineFeedOfEnter) return;
    if (byte == ESC) {
        held_.assign(1, ESC);
        return;
    }
    if (byte == '\r' || byte == '\n') {
        keys.push_back(keys::Enter);
    } else if (byte == 0x7F || byte == 0x08) {
        keys.push_back(keys::Backspace);
    } else if (byte == '\t') {
        keys.push_back(keys::Tab);
    } else if (keys::isPrintable(byte)) {
        keys.push_back(byte);
    }
}

}  // namespace terminal
