#pragma once

#include <cstddef>
#include <cstdint>

namespace vellumark::archive {

// The CRC-32 of ZIP entries (reflected polynomial 0xEDB88320, preset and final inversion of all
// bits). Feed an entry's bytes in any number of pieces, starting from crc = 0.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t n);

} // namespace vellumark::archive
