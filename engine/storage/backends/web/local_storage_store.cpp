/*
 * Keeps preference values as text in the browser's localStorage, through small JavaScript
 * functions that catch exceptions and hand back a result code. A write turns the key into a
 * storage key and the value into tagged text; a read goes the other way and reports text it cannot
 * decode. The raw calls skip decoding, so the base class can copy a damaged value aside. Strings
 * come from JavaScript in malloc'd memory that Take copies and frees, so result pointers start
 * null and stay null when nothing was returned.
 */
#include "engine/storage/backends/web/local_storage_store.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/web_page.h"
#include "engine/storage/pref_codec.h"

// Each call returns 0 on success; on failure the browser's message is left
// in a malloc'd string at *err. Values come back the same way in *out.
// clang-format off
EM_JS(int, cf_ls_get, (const char* key, char** out, char** err), {
  function str(s) { var n = lengthBytesUTF8(s) + 1; var p = _malloc(n); stringToUTF8(s, p, n); return p; }
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    // A missing key is not a failure: it returns 1 and leaves both *out and *err untouched, while
    // an exception returns -1.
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
    // Matching keys are collected first and removed afterwards, because removing one while walking
    // by index would shift the rest and skip some. An empty prefix matches every key of the page's
    // origin.
    for (var i = 0; i < ls.length; i++) { var k = ls.key(i); if (k !== null && k.indexOf(p) === 0) doomed.push(k); }
    doomed.forEach(function (k) { ls.removeItem(k); });
    return 0;
  } catch (e) { HEAP32[err >> 2] = str(String(e && e.name ? e.name + ': ' + e.message : e)); return -1; }
});
// clang-format on

namespace cf {

namespace {
// Takes ownership of a string the JS side allocated.
std::string Take(char* p) {
  // Null means the JavaScript side set nothing, which gives an empty string.
  if (!p) return {};
  std::string s(p);
  std::free(p);
  return s;
}

// Keys that are not clean text (and keys starting with the marker) are stored
// hex-encoded behind a \x01 marker, so no two keys meet.
std::string LocalStorageKey(const std::string& prefix, const std::string& key) {
  // A clean key that itself starts with the marker must be encoded too, or it could collide with
  // an encoded one. With the prefix "critterfield.", the key "gold" becomes "critterfield.gold",
  // and the two bytes 01 61 become the prefix, the marker and "0161". An empty key is stored under
  // the prefix alone.
  bool plain = CleanText(key) && (key.empty() || key[0] != '\x01');
  return plain ? prefix + key : prefix + "\x01" + Hex(key);
}
}  // namespace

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

// Tries a real write, since storage that can be read may still refuse one. The probe key is
// removed again, and both steps must work. When the write fails the removal is skipped, so the
// message is that of the write.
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
  // The fallback text matters: ReadChecked takes an empty error for no failure, so without it a
  // failed read with no message would look like a missing key.
  if (rc < 0) {
    *error = e.empty() ? "localStorage read failed" : e;
    return std::nullopt;
  }
  if (rc > 0) return std::nullopt;
  std::optional<PrefValue> decoded = DecodePrefValue(value);
  // Kept aside by the store, as it is, before anything overwrites it.
  if (!decoded) Undecodable("stored text of " + std::to_string(value.size()) + " bytes in no known form");
  return decoded;
}

namespace {
// The stored text of a key as it is; nullopt when absent, *error on a failure.
std::optional<std::string> RawText(const std::string& storageKey, std::string* error) {
  char* out = nullptr;
  char* err = nullptr;
  int rc = cf_ls_get(storageKey.c_str(), &out, &err);
  std::string value = Take(out), e = Take(err);
  if (rc < 0) *error = e.empty() ? "localStorage read failed" : e;
  // Covers both a missing key (1) and a failure (-1); only the failure has filled *error.
  if (rc != 0) return std::nullopt;
  return value;
}
}  // namespace

bool LocalStorageStore::RawExists(const std::string& key, std::string* error) {
  return RawText(LocalStorageKey(prefix_, key), error).has_value();
}

bool LocalStorageStore::RawEqual(const std::string& a, const std::string& b, std::string* error) {
  // Compares the stored texts, so two values that cannot be decoded can still be found equal. A
  // missing key on either side gives false.
  auto ta = RawText(LocalStorageKey(prefix_, a), error), tb = RawText(LocalStorageKey(prefix_, b), error);
  return ta && tb && *ta == *tb;
}

bool LocalStorageStore::RawCopy(const std::string& from, const std::string& to, std::string* error) {
  // Copies the stored text without decoding it, which is what lets KeepAside save a damaged value.
  // A missing source returns false with *error left empty.
  auto text = RawText(LocalStorageKey(prefix_, from), error);
  if (!text) return false;
  char* err = nullptr;
  int rc = cf_ls_set(LocalStorageKey(prefix_, to).c_str(), text->c_str(), &err);
  std::string e = Take(err);
  if (rc != 0) *error = e.empty() ? "localStorage write failed" : e;
  return rc == 0;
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
  // Encoded keys and the copies kept aside start with the same prefix, so they are removed as
  // well.
  int rc = cf_ls_remove_prefix(prefix_.c_str(), &err);
  std::string e = Take(err);
  if (rc != 0) *error = e.empty() ? "localStorage clear failed" : e;
  return rc == 0;
}

}  // namespace cf
