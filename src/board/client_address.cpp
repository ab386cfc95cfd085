/*
 * Finds the address a request is counted under: clientAddress chooses between the connection's
 * peer and the one a trusted proxy reports, and addressKey turns an address into the key that
 * limits share.
 */
#include "board/client_address.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>

namespace board {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Gives equal addresses equal text, however they were spelled, and an empty string for what is no
// address.
std::string canonicalAddress(const std::string& text) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return inet_ntop(AF_INET6, bytes, out, sizeof out);
    return "";
}

std::string addressKey(const std::string& address) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    static constexpr unsigned char MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // Must come before the /64 cut: mapped IPv4 addresses all begin with eight zero bytes, so the
    // cut would put them under one key.
    if (std::equal(bytes, bytes + 12, MAPPED)) return inet_ntop(AF_INET, bytes + 12, out, sizeof out);
    std::fill(bytes + 8, bytes + 16, 0);
    return std::string(inet_ntop(AF_INET6, bytes, out, sizeof out)) + "/64";
}

std::string clientAddress(const std::string& peer, const std::vector<std::pair<std::string, std::string>>& headers,
                          const std::string& trustedProxy) {
    // From any other peer the header is ignored, since a client can write whatever it likes there.
    // Both sides are made canonical so that two spellings of one IPv6 address match.
    if (trustedProxy.empty() || canonicalAddress(peer) != canonicalAddress(trustedProxy)) return peer;
    // The last header of the name, and its last address: what the proxy added.
    const std::string* forwarded = nullptr;
    for (const auto& [name, value] : headers)
        if (strcasecmp(name.c_str(), "X-Forwarded-For") == 0) forwarded = &value;
    if (!forwarded) return peer;
    const auto comma = forwarded->rfind(',');
    const std::string last = canonicalAddress(trimmed(comma == std::string::npos ? *forwarded : forwarded->substr(comma + 1)));
    // A proxy that wrote no address it saw leaves the request as its own.
    return last.empty() ? peer : last;
}

}  // namespace board
