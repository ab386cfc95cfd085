#pragma once

#include <string>
#include <utility>
#include <vector>

namespace board {

// The address a request comes from, for the rate limit and the log. Behind
// a load balancer or proxy every connection comes from it, and it names
// the client it forwards in X-Forwarded-For, appending the address it saw to
// whatever the client sent there. So for a connection from `trustedProxy`
// only, the address is the last one that header names (the one the proxy
// wrote); anything before it is the client's own say and is never taken.
// Every other connection is its peer's address, whatever it sends. An empty
// `trustedProxy` trusts nobody.
std::string clientAddress(const std::string& peer, const std::vector<std::pair<std::string, std::string>>& headers,
                          const std::string& trustedProxy);

// An IPv4 or IPv6 address in its one canonical text (inet_ntop's), so that
// "::0:1" and "::1" are one; empty when it is not an address.
std::string canonicalAddress(const std::string& text);

// What counts as one client in the caps and the rate limit: an IPv4
// address as it is, an IPv6 address by its /64 ("2001:db8:1:2::/64"), the
// least a home or a host is handed; an IPv4 address mapped into IPv6 as the
// IPv4 address. Text that is no address is its own key.
std::string addressKey(const std::string& address);

}  // namespace board
