/*
 * Opens shared libraries with dlopen and hands out a reference to the table each one exports under
 * its entry name. Each accessor keeps the address in a function-local static, so the first call
 * does the search and later calls return at once. If that call throws, the static stays unset and
 * the next call searches again. The PNG functions go through pngModule(), so they can throw its
 * loading error.
 */
#include "app/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The kernel's link names the running binary itself, so the result depends on neither the working
// directory nor PATH.
fs::path programFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot tell where the program is: " + error.message());
    return program.parent_path();
}

// The module's entry, loaded once for the life of the program: its code may
// still run in the handlers of a signal or at exit, so it is never unloaded.
const void* load(const char* what, const char* file, const char* entry) {
    const fs::path folder = programFolder();
    const fs::path installed = (folder / KELVANO_MODULE_DIR / file).lexically_normal();
    const fs::path beside = folder / file;
    void* module = dlopen(installed.c_str(), RTLD_LAZY | RTLD_LOCAL);
    // Copied at once, since a later dl call may overwrite the message.
    std::string why = module ? "" : dlerror();
    // Tried only when the file exists; otherwise its failure would replace the reason given for
    // the installed path.
    if (!module && access(beside.c_str(), F_OK) == 0) {
        module = dlopen(beside.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) why = dlerror();
    }
    if (!module) throw std::runtime_error("cannot load the " + std::string(what) + ": " + why);
    // The address comes back untyped: the caller's cast must match what the module exports.
    const void* found = dlsym(module, entry);
    if (!found) throw std::runtime_error("cannot load the " + std::string(what) + ": " + dlerror());
    return found;
}

}  // namespace

const window::WindowModule& windowModule() {
    static const auto* module =
        static_cast<const window::WindowModule*>(load("window", "kelvano-window.so", window::WINDOW_MODULE_ENTRY));
    return *module;
}

const terminal::TerminalModule& terminalModule() {
    static const auto* module = static_cast<const terminal::TerminalModule*>(
        load("terminal", "kelvano-terminal.so", terminal::TERMINAL_MODULE_ENTRY));
    return *module;
}

const PngModule& pngModule() {
    static const auto* module = static_cast<const PngModule*>(load("PNG writer", "kelvano-png.so", PNG_MODULE_ENTRY));
    return *module;
}

// The program's PNG writer: the module's.
std::vector<uint8_t> indexedPng(int width, int height, std::span<const uint8_t> pixels,
                                std::span<const uint32_t> palette, std::optional<uint8_t> transparent) {
    return pngModule().indexed(width, height, pixels, palette, transparent);
}

std::vector<uint8_t> rgbPng(int width, int height, std::span<const uint32_t> pixels) {
    return pngModule().rgb(width, height, pixels);
}
