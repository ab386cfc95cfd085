#pragma once

// Reads back the images of kitty's graphics protocol from the bytes written to a terminal.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "png_pixels.h"

namespace terminal {

// One command, "ESC _ G keys ; payload ESC \", and where it begins and ends in the bytes.
struct KittyCommand {
    std::map<std::string, std::string> keys;
    std::string payload;
    size_t at = 0, end = 0;
    std::string key(const std::string& name) const {
        const auto it = keys.find(name);
        return it == keys.end() ? std::string() : it->second;
    }
};

inline std::vector<KittyCommand> kittyCommands(std::string_view bytes) {
    std::vector<KittyCommand> commands;
    for (size_t at = bytes.find("\x1b_G"); at != std::string_view::npos; at = bytes.find("\x1b_G", at + 1)) {
        const size_t end = bytes.find("\x1b\\", at);
        if (end == std::string_view::npos) break;
        const std::string_view body = bytes.substr(at + 3, end - at - 3);
        const size_t semicolon = body.find(';');
        KittyCommand c;
        c.at = at;
        c.end = end + 2;
        const std::string_view keys = body.substr(0, semicolon);
        for (size_t k = 0; k < keys.size();) {
            const size_t comma = std::min(keys.find(',', k), keys.size());
            const std::string_view pair = keys.substr(k, comma - k);
            const size_t equals = pair.find('=');
            c.keys[std::string(pair.substr(0, equals))] =
                equals == std::string_view::npos ? std::string() : std::string(pair.substr(equals + 1));
            k = comma + 1;
        }
        if (semicolon != std::string_view::npos) c.payload = std::string(body.substr(semicolon + 1));
        commands.push_back(c);
    }
    return commands;
}

// An image sent in chunks: the keys of its first command, its data joined.
struct KittyTransmission {
    KittyCommand first;
    std::string data;  // base64
    int chunks = 0;
};

// The transmissions ("a=T") among the commands, each with the chunks after it up to m=0.
inline std::vector<KittyTransmission> kittyTransmissions(const std::vector<KittyCommand>& commands) {
    std::vector<KittyTransmission> sent;
    bool open = false;
    for (const KittyCommand& c : commands) {
        if (!open && c.key("a") == "T") {
            sent.push_back({c, {}, 0});
            open = true;
        } else if (!open) {
            continue;
        }
        sent.back().data += c.payload;
        ++sent.back().chunks;
        open = c.key("m") == "1";
    }
    return sent;
}

inline std::vector<uint8_t> fromBase64(std::string_view text) {
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int bits = 0;
    for (const char ch : text) {
        int v = -1;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        if (ch == '+') v = 62;
        if (ch == '/') v = 63;
        if (v < 0) continue;  // the padding
        group = group << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return bytes;
}

}  // namespace terminal
