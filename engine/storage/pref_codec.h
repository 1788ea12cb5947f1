#pragma once
// The text form of a preference value, as the browser store keeps it: "1:42",
// "2:0.5", "3:text", and "3h:<hex>" for text the page cannot hold as it is.
// Plain code so that it is tested and fuzzed natively too.
#include <optional>
#include <string>

#include "engine/storage/pref_store.h"

namespace cf {

std::string EncodePrefValue(const PrefValue& v);
// Nullopt when the text is not a value of this form (damage).
std::optional<PrefValue> DecodePrefValue(const std::string& text);

// Valid UTF-8 without NUL bytes.
bool CleanText(const std::string& s);
std::string Hex(const std::string& s);
bool Unhex(const char* p, std::string* out);

}  // namespace cf
