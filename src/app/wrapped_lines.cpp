/*
 * Fits text to a width by turning the blank at each break into a newline, while newlines already
 * in the text stay; the width can be read from the terminal behind a descriptor.
 */
#include "app/wrapped_lines.h"

#include <sys/ioctl.h>
#include <unistd.h>

std::string wrappedAtBlanks(std::string_view text, int columns) {
    std::string out;
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (width > 0 && line.size() > width) {
            // The last blank that leaves the line within the width, else the first after it.
            size_t cut = line.rfind(' ', width);
            // A blank at index `width` still leaves `width` characters before it. One at index 0
            // is passed over, since cutting there would give an empty line.
            if (cut == std::string_view::npos || cut == 0) cut = line.find(' ', width);
            if (cut == std::string_view::npos) break;
            out.append(line.substr(0, cut)).push_back('\n');
            line.remove_prefix(cut + 1);
        }
        out.append(line);
        if (end != std::string_view::npos) out.push_back('\n');
    }
    return out;
}

std::string wrappedFor(int fd, std::string_view text) {
    winsize size{};
    if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::string(text);
    return wrappedAtBlanks(text, size.ws_col);
}
