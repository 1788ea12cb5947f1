#pragma once
#include <string>

namespace cf {

// Reads a whole count kept under a raw store key (coins, store grants). Absent
// reads as 0. A value that is not a whole number, or lies outside [min, max],
// loads as the nearest safe value (0 for unreadable text), and its text is
// copied aside under key + ".damaged" first, so nothing is lost.
int ReadStoredCount(const std::string& storeKey, int min, int max);

}  // namespace cf
