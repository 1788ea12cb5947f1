/*
 * Turns preference values into tagged text and back, so a store that holds only text can keep each
 * type. Strings that are not clean text go through hex, and the decoder refuses text whose tag or
 * body does not parse.
 */
#include "engine/storage/pref_codec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cf {

// Text the page can hold as it is: valid UTF-8 without NUL bytes.
bool CleanText(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The number of continuation bytes the lead byte calls for: 0xC3 gives 1, 0xE2 gives 2, 0xF0
    // gives 3. A stray 0x80 gives 0 and is refused below.
    std::size_t n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    // A sequence cut off by the end of the string is refused here, which also keeps s[i + k] in
    // range.
    if (n == 0 || i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string o;
  o.reserve(s.size() * 2);
  for (unsigned char c : s) {
    o.push_back(d[c >> 4]);
    o.push_back(d[c & 15]);
  }
  return o;
}

bool Unhex(const char* p, std::string* out) {
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  std::size_t n = std::strlen(p);
  if (n % 2) return false;
  out->clear();
  for (std::size_t i = 0; i < n; i += 2) {
    int hi = v(p[i]), lo = v(p[i + 1]);
    // On failure *out may already hold the bytes decoded so far.
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string EncodePrefValue(const PrefValue& v) {
  switch (v.index()) {
    case 0: return "1:" + std::to_string(std::get<int>(v));
    case 1: {
      char buf[32];
      // Nine significant digits always read back as the same float.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(std::get<float>(v)));
      return std::string("2:") + buf;
    }
    default: {
      const std::string& text = std::get<std::string>(v);
      return CleanText(text) ? "3:" + text : "3h:" + Hex(text);
    }
  }
}

std::optional<PrefValue> DecodePrefValue(const std::string& t) {
  // Tested before the general form, whose check for ':' in second place would refuse the 'h'.
  if (t.compare(0, 3, "3h:") == 0) {
    std::string bytes;
    if (!Unhex(t.c_str() + 3, &bytes)) return std::nullopt;
    return PrefValue(std::move(bytes));
  }
  if (t.size() < 2 || t[1] != ':') return std::nullopt;
  const char* body = t.c_str() + 2;
  switch (t[0]) {
    case '1': {
      // strtol would skip leading spaces and accept a '+', which the encoder never writes.
      if (!(*body == '-' || (*body >= '0' && *body <= '9'))) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      long v = std::strtol(body, &end, 10);
      // A long may be wider than 32 bits, so the int range is checked apart from ERANGE:
      // "1:2147483648" is refused either way. A lone "-" leaves end at the body and is refused
      // too.
      if (*end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
      return PrefValue(static_cast<int>(v));
    }
    case '2': {
      if (!*body || *body == ' ' || *body == '\t' || *body == '\n') return std::nullopt;
      char* end = nullptr;
      float v = std::strtof(body, &end);
      if (*end) return std::nullopt;
      return PrefValue(v);
    }
    case '3': return PrefValue(t.substr(2));
    default: return std::nullopt;
  }
}

}  // namespace cf
