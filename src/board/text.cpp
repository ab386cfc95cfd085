/*
 * Prepares text for web output and compares secrets. The hex form, the base64 form and the secret
 * comparison all take their digest from one local SHA-256 helper, so the same bytes give the same
 * hash in each; nothing is kept between calls.
 */
#include "board/text.h"

#include <nettle/base64.h>
#include <nettle/memops.h>
#include <nettle/sha2.h>

#include <array>

namespace board {

namespace {

std::array<uint8_t, SHA256_DIGEST_SIZE> sha256(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string sha256Hex(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : sha256(bytes)) {
        // High half first: the byte 0x3a becomes "3a", and the 32 bytes always give 64 characters.
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

std::string sha256Base64(std::string_view bytes) {
    const auto digest = sha256(bytes);
    // 32 bytes encode to exactly 44 characters, padding included. The encoder writes no
    // terminating null, so the string must have its full size beforehand.
    std::string out(BASE64_ENCODE_RAW_LENGTH(digest.size()), '\0');
    base64_encode_raw(out.data(), digest.size(), digest.data());
    return out;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // Compared as digests: equal lengths, whatever the secrets' own.
    const auto x = sha256(a), y = sha256(b);
    return memeql_sec(x.data(), y.data(), x.size()) != 0;
}

}  // namespace board
