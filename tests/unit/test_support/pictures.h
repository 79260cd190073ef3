#pragma once

#include "test_support/temp_dir.h"

#include <cstdint>
#include <string>

namespace vellumark::testing {

// The bytes of a small picture made by an independent encoder (ImageMagick), kept in
// tests/unit/support/pictures/.
inline std::string TestPicture(const std::string& name) {
    return ReadFile(std::string(VELLUMARK_TEST_PICTURES) + "/" + name);
}

inline void PutLittle(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline void PutBig(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    }
}

// A run-length encoded 8-bit bitmap whose data ends at once (the rest is the first colour): a file
// of a few hundred bytes that a decoder turns into width x height pixels.
inline std::string RleBitmap(std::uint32_t width, std::uint32_t height) {
    constexpr std::uint32_t headers = 14 + 40;
    constexpr std::uint32_t palette = 256 * 4;
    std::string bytes(headers + palette, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes += std::string("\x00\x01", 2); // end of bitmap
    PutLittle(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    PutLittle(bytes, 10, headers + palette, 4);
    PutLittle(bytes, 14, 40, 4);
    PutLittle(bytes, 18, width, 4);
    PutLittle(bytes, 22, height, 4);
    PutLittle(bytes, 26, 1, 2);   // planes
    PutLittle(bytes, 28, 8, 2);   // bits per pixel
    PutLittle(bytes, 30, 1, 4);   // run-length encoded, 8 bits
    PutLittle(bytes, 34, 2, 4);   // data size
    PutLittle(bytes, 46, 256, 4); // colours used
    return bytes;
}

// The small PNG with another size in its header.
inline std::string PngOfSize(std::uint32_t width, std::uint32_t height) {
    std::string bytes = TestPicture("red.png");
    PutBig(bytes, 16, width, 4);
    PutBig(bytes, 20, height, 4);
    return bytes;
}

} // namespace vellumark::testing
