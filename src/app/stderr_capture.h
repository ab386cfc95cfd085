#pragma once

#include <functional>
#include <string>
#include <vector>

// What the libraries write on stderr while `run` runs, held back, one line
// each without our own prefix: they are said by the program's rule, or
// joined to the line that says why the window failed. Where stderr cannot be
// held back, `run` runs with it as it is, and nothing comes back.
std::vector<std::string> libraryLines(const std::function<void()>& run);
