#include "engine/storage/backends/web/local_storage_store.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/web_page.h"

// Each call returns 0 on success; on failure the browser's message is left
// in a malloc'd string at *err. Values come back the same way in *out.
EM_JS(int, cf_ls_get, (const char* key, char** out, char** err), {
  function str(s) { var n = lengthBytesUTF8(s) + 1; var p = _malloc(n); stringToUTF8(s, p, n); return p; }
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 1;
    HEAP32[out >> 2] = str(v);
    return 0;
  } catch (e) { HEAP32[err >> 2] = str(String(e && e.name ? e.name + ': ' + e.message : e)); return -1; }
});

EM_JS(int, cf_ls_set, (const char* key, const char* value, char** err), {
  function str(s) { var n = lengthBytesUTF8(s) + 1; var p = _malloc(n); stringToUTF8(s, p, n); return p; }
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 0; }
  catch (e) { HEAP32[err >> 2] = str(String(e && e.name ? e.name + ': ' + e.message : e)); return -1; }
});

EM_JS(int, cf_ls_remove, (const char* key, char** err), {
  function str(s) { var n = lengthBytesUTF8(s) + 1; var p = _malloc(n); stringToUTF8(s, p, n); return p; }
  try { window.localStorage.removeItem(UTF8ToString(key)); return 0; }
  catch (e) { HEAP32[err >> 2] = str(String(e && e.name ? e.name + ': ' + e.message : e)); return -1; }
});

EM_JS(int, cf_ls_remove_prefix, (const char* prefix, char** err), {
  function str(s) { var n = lengthBytesUTF8(s) + 1; var p = _malloc(n); stringToUTF8(s, p, n); return p; }
  try {
    var p = UTF8ToString(prefix), ls = window.localStorage, doomed = [];
    for (var i = 0; i < ls.length; i++) { var k = ls.key(i); if (k !== null && k.indexOf(p) === 0) doomed.push(k); }
    doomed.forEach(function (k) { ls.removeItem(k); });
    return 0;
  } catch (e) { HEAP32[err >> 2] = str(String(e && e.name ? e.name + ': ' + e.message : e)); return -1; }
});

namespace cf {

namespace {
// Takes ownership of a string the JS side allocated.
std::string Take(char* p) {
  if (!p) return {};
  std::string s(p);
  std::free(p);
  return s;
}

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
    std::size_t n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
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
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}
// Keys that are not clean text (and keys starting with the marker) are stored
// hex-encoded behind a \x01 marker, so no two keys meet.
std::string LocalStorageKey(const std::string& prefix, const std::string& key) {
  bool plain = CleanText(key) && (key.empty() || key[0] != '\x01');
  return plain ? prefix + key : prefix + "\x01" + Hex(key);
}
}  // namespace

std::string EncodePrefValue(const PrefValue& v) {
  switch (v.index()) {
    case 0:
      return "1:" + std::to_string(std::get<int>(v));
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
  if (t.compare(0, 3, "3h:") == 0) {
    std::string bytes;
    if (!Unhex(t.c_str() + 3, &bytes)) return std::nullopt;
    return PrefValue(std::move(bytes));
  }
  if (t.size() < 2 || t[1] != ':') return std::nullopt;
  const char* body = t.c_str() + 2;
  switch (t[0]) {
    case '1': {
      if (!*body) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      long v = std::strtol(body, &end, 10);
      if (*end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
      return PrefValue(static_cast<int>(v));
    }
    case '2': {
      if (!*body) return std::nullopt;
      char* end = nullptr;
      float v = std::strtof(body, &end);
      if (*end) return std::nullopt;
      return PrefValue(v);
    }
    case '3':
      return PrefValue(t.substr(2));
    default:
      return std::nullopt;
  }
}

LocalStorageStore::LocalStorageStore(std::string prefix) : prefix_(std::move(prefix)) {
  setErrorSink([](const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    // One plain line for the player however many keys fail; the details are in the console.
    bool full = message.find("QuotaExceeded") != std::string::npos || message.find("quota") != std::string::npos;
    ShowPageError(full ? "Saving failed: the browser's storage for this page is full. What was saved before is kept; "
                         "new progress is not saved until there is room."
                       : "Saving failed: " + message);
  });
}

bool LocalStorageStore::Available(std::string* error) {
  char* err = nullptr;
  int rc = cf_ls_set("critterfield.__probe", "1", &err);
  if (rc == 0) rc = cf_ls_remove("critterfield.__probe", &err);
  std::string e = Take(err);
  if (rc != 0 && error) *error = e;
  return rc == 0;
}

std::optional<PrefValue> LocalStorageStore::Read(const std::string& key, std::string* error) {
  char* out = nullptr;
  char* err = nullptr;
  int rc = cf_ls_get(LocalStorageKey(prefix_, key).c_str(), &out, &err);
  std::string value = Take(out), e = Take(err);
  if (rc < 0) {
    *error = e.empty() ? "localStorage read failed" : e;
    return std::nullopt;
  }
  if (rc > 0) return std::nullopt;
  return DecodePrefValue(value);
}

bool LocalStorageStore::Write(const std::string& key, const PrefValue& value, std::string* error) {
  char* err = nullptr;
  int rc = cf_ls_set(LocalStorageKey(prefix_, key).c_str(), EncodePrefValue(value).c_str(), &err);
  std::string e = Take(err);
  if (rc != 0) *error = e.empty() ? "localStorage write failed" : e;
  return rc == 0;
}

bool LocalStorageStore::Erase(const std::string& key, std::string* error) {
  char* err = nullptr;
  int rc = cf_ls_remove(LocalStorageKey(prefix_, key).c_str(), &err);
  std::string e = Take(err);
  if (rc != 0) *error = e.empty() ? "localStorage remove failed" : e;
  return rc == 0;
}

bool LocalStorageStore::EraseAll(std::string* error) {
  char* err = nullptr;
  int rc = cf_ls_remove_prefix(prefix_.c_str(), &err);
  std::string e = Take(err);
  if (rc != 0) *error = e.empty() ? "localStorage clear failed" : e;
  return rc == 0;
}

}  // namespace cf
