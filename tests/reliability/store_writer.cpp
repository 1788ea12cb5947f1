// Writes to a preference store as fast as it can and acknowledges every write
// that returned true, one line per write, in a log: the kill -9 test kills it
// at random moments and checks that every acknowledged write is in the file.
//
// usage: store_writer STORE ACKLOG [SEED]
// Write n goes to key "K" + (n % 16): ints, floats and strings of changing size
// (roster-sized JSON up to a few pages), so pages split and the WAL wraps.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/storage/backends/sqlite/sqlite_store.h"

namespace {
constexpr int kKeys = 16;

std::string ValueText(long n) {
  // The sequence number first, then padding of a length that varies with n.
  std::string s = "{\"seq\":" + std::to_string(n) + ",\"pad\":\"";
  s.append(static_cast<std::size_t>((n * 7919) % 9000), 'a' + static_cast<char>(n % 26));
  return s + "\"}";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: store_writer STORE ACKLOG [START]\n");
    return 2;
  }
  std::string error;
  auto store = cf::SqliteStore::Open(argv[1], &error);
  if (!store) {
    std::fprintf(stderr, "store_writer: %s\n", error.c_str());
    return 1;
  }
  int ack = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (ack < 0) return 1;
  long n = argc > 3 ? std::atol(argv[3]) : 0;
  for (;; ++n) {
    const std::string key = std::string("K").append(std::to_string(n % kKeys));
    bool ok = false;
    switch (n % 3) {
      case 0: ok = store->SetInt(key, static_cast<int>(n)); break;
      case 1: ok = store->SetFloat(key, static_cast<float>(n)); break;
      default: ok = store->SetString(key, ValueText(n)); break;
    }
    if (!ok) return 1;
    // The page cache keeps this line through a kill of the process.
    std::string line = std::to_string(n) + "\n";
    if (::write(ack, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
