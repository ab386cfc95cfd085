#pragma once

#include <string>
#include <string_view>

namespace board {

// Text made safe to stand in HTML, as an element's text or a quoted attribute.
std::string escapeHtml(std::string_view text);

// The SHA-256 of the bytes: as lowercase hex, and as base64 for a
// Content-Security-Policy's 'sha256-...'.
std::string sha256Hex(std::string_view bytes);
std::string sha256Base64(std::string_view bytes);

// Whether two secrets are equal, in a time that tells nothing of where
// they differ or how long either is.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace board
