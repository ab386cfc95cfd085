#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

// Transcripts and traces are read back with nlohmann-json. Fields are read
// with at(), which throws for a field or item that is not there, so a test
// of a missing field fails with a message instead of reading a default.
using Json = nlohmann::json;

// Every line of a JSON Lines text.
std::vector<Json> parseJsonLines(std::string_view text);
