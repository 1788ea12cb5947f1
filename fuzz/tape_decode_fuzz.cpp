// libFuzzer target: reading an input tape, as --replay does with a downloaded file.
#include <cstdint>
#include <string>

#include "content/input_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<cf::Json> j = cf::ParseJson(std::string(reinterpret_cast<const char*>(data), size));
  if (!j) return 0;
  cf::content::InputTape tape;
  std::string error;
  if (!cf::content::InputTape::FromJson(*j, tape, &error)) return 0;
  // A tape read back is one the game would write the same way.
  cf::content::InputTape again;
  if (!cf::content::InputTape::FromJson(tape.ToJson(), again, &error)) __builtin_trap();
  return 0;
}
