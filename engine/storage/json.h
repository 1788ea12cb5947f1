#pragma once
// JSON for save records: members keep insertion (declaration) order, and numbers
// are 32-bit floats so they print in the shortest form that reads back exactly,
// with ".0" on whole numbers (0 prints as 0.0).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cf {

using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Compact text, no spaces or indentation. Invalid UTF-8 in strings is replaced
// with U+FFFD rather than thrown, so a bad name cannot take a save down.
std::string DumpJson(const Json& value);

// Deeper nesting than this is refused by ParseJson.
inline constexpr int kMaxJsonDepth = 64;

// Nullopt when the text is not valid JSON (a NUL byte anywhere, trailing bytes,
// nesting deeper than kMaxJsonDepth); never throws.
std::optional<Json> ParseJson(const std::string& text);

}  // namespace cf
