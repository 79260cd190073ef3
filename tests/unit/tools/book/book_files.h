#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace vellumark::testing {

// Every regular file under `root`, by its '/'-separated path relative to `root`, with its bytes.
std::map<std::string, std::string> ReadFileTree(const std::string& root);

// Deterministic bytes that do not compress (a simple generator, so failures reproduce).
std::string NoiseBytes(std::size_t size, unsigned seed);

} // namespace vellumark::testing
