#include "support/picture_header.h"

#include "support/files.h"
#include "support/io_error.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vellumark::support {
namespace {

// The file read front to back through a small buffer: only a GIF's frame headers lie further in,
// and reaching them means stepping over the frames' data, never keeping it.
class ByteSource {
public:
    explicit ByteSource(const std::string& path) : file_(path) {}

    std::optional<std::uint8_t> Byte() {
        if (at_ == end_ && !Fill()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(buffer_[at_++]);
    }
    bool Read(std::uint8_t* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = Byte();
            if (!byte) {
                return false;
            }
            out[i] = *byte;
        }
        return true;
    }
    bool Skip(std::size_t size) {
        while (size > 0) {
            if (at_ == end_ && !Fill()) {
                return false;
            }
            const std::size_t step = std::min(size, end_ - at_);
            at_ += step;
            size -= step;
        }
        return true;
    }

private:
    bool Fill() {
        end_ = file_.Read(buffer_.data(), buffer_.size());
        at_ = 0;
        return end_ > 0;
    }

    FileReader file_;
    std::array<char, 8192> buffer_{};
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

std::uint32_t Little16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t Little32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t Big16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>((p[0] << 8) | p[1]);
}
std::uint32_t Big32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

PictureHeader StillPicture(PictureFormat format, std::uint32_t width, std::uint32_t height) {
    return {format, width, height, std::max(width, height), std::uint64_t{width} * height};
}

// GIF (87a and 89a): the logical screen, then blocks up to the trailer. Every image descriptor is
// read; extensions and the frames' data are sub-blocks (a length byte, then that many bytes,
// ended by a zero length) that are stepped over.
bool SkipSubBlocks(ByteSource& in) {
    for (;;) {
        const auto length = in.Byte();
        if (!length) {
            return false;
        }
        if (*length == 0) {
            return true;
        }
        if (!in.Skip(*length)) {
            return false;
        }
    }
}

std::size_t ColourTableSize(std::uint8_t flags) {
    return (flags & 0x80) != 0 ? 3u << ((flags & 0x07) + 1) : 0;
}

std::optional<PictureHeader> ReadGif(ByteSource& in, const std::uint8_t* start) {
    // The logical screen: width, height, flags, background colour, aspect ratio.
    std::uint8_t screenBytes[7];
    if ((std::memcmp(start, "GIF87a", 6) != 0 && std::memcmp(start, "GIF89a", 6) != 0) ||
        !in.Read(screenBytes, sizeof(screenBytes))) {
        return std::nullopt;
    }
    const std::uint32_t width = Little16(screenBytes);
    const std::uint32_t height = Little16(screenBytes + 2);
    if (!in.Skip(ColourTableSize(screenBytes[4]))) {
        return std::nullopt;
    }
    PictureHeader header{PictureFormat::Gif, width, height, std::max(width, height), 0, 0};
    const std::uint64_t screen = std::uint64_t{width} * height;
    // A decoder shows what it read before a cut or a stray byte, so the frames up to there count.
    for (;;) {
        const auto block = in.Byte();
        if (!block || *block == 0x3B) {
            return header;
        }
        if (*block == 0x21) {
            if (!in.Skip(1) || !SkipSubBlocks(in)) {
                return header;
            }
        } else if (*block == 0x2C) {
            std::uint8_t descriptor[9];
            if (!in.Read(descriptor, sizeof(descriptor))) {
                return header;
            }
            const std::uint32_t frameWidth = Little16(descriptor + 4);
            const std::uint32_t frameHeight = Little16(descriptor + 6);
            header.largestSide = std::max({header.largestSide, frameWidth, frameHeight});
            header.framePixels += std::max(screen, std::uint64_t{frameWidth} * frameHeight);
            ++header.frames;
            // The local colour table, then the code size byte before the data.
            if (!in.Skip(ColourTableSize(descriptor[8]) + 1) || !SkipSubBlocks(in)) {
                return header;
            }
        } else {
            return header;
        }
    }
}

// PNG: the signature, then the IHDR chunk, which must come first.
std::optional<PictureHeader> ReadPng(ByteSource& in, const std::uint8_t* start) {
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t bytes[24];
    std::memcpy(bytes, start, 6);
    if (!in.Read(bytes + 6, sizeof(bytes) - 6) || std::memcmp(bytes, Signature, sizeof(Signature)) != 0 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return StillPicture(PictureFormat::Png, Big32(bytes + 16), Big32(bytes + 20));
}

// JPEG: segments after the start-of-image marker, up to the first start-of-frame, whose header
// holds the size. A height of zero (given later in the data) cannot be checked, so it is refused.
bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureHeader> ReadJpeg(ByteSource& in, const std::uint8_t* start) {
    if (start[0] != 0xFF || start[1] != 0xD8) {
        return std::nullopt;
    }
    // Bytes 2 to 5 were read already: the first marker and its length, or its start.
    std::uint8_t pending[4];
    std::memcpy(pending, start + 2, 4);
    std::size_t pendingAt = 0;
    const auto next = [&]() -> std::optional<std::uint8_t> {
        return pendingAt < sizeof(pending) ? std::optional<std::uint8_t>(pending[pendingAt++]) : in.Byte();
    };
    for (;;) {
        auto byte = next();
        if (!byte || *byte != 0xFF) {
            return std::nullopt;
        }
        while (byte && *byte == 0xFF) { // fill bytes before a marker
            byte = next();
        }
        if (!byte) {
            return std::nullopt;
        }
        const std::uint8_t marker = *byte;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue; // markers without a length
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return std::nullopt; // the end, or the data, before any frame header
        }
        std::uint8_t length[2];
        for (auto& b : length) {
            const auto got = next();
            if (!got) {
                return std::nullopt;
            }
            b = *got;
        }
        const std::uint32_t size = Big16(length);
        if (size < 2) {
            return std::nullopt;
        }
        if (IsStartOfFrame(marker)) {
            std::uint8_t frame[5];
            for (auto& b : frame) {
                const auto got = next();
                if (!got) {
                    return std::nullopt;
                }
                b = *got;
            }
            const std::uint32_t height = Big16(frame + 1);
            const std::uint32_t width = Big16(frame + 3);
            if (height == 0) {
                return std::nullopt;
            }
            return StillPicture(PictureFormat::Jpeg, width, height);
        }
        for (std::uint32_t i = 2; i < size; ++i) {
            if (!next()) {
                return std::nullopt;
            }
        }
    }
}

// BMP: the 14-byte file header, then the bitmap header, whose first four bytes give its size:
// 12 for the oldest form (16-bit sizes), more for the later ones (signed 32-bit sizes; a negative
// height is a picture stored top row first).
std::optional<PictureHeader> ReadBmp(ByteSource& in, const std::uint8_t* start) {
    std::uint8_t bytes[26];
    std::memcpy(bytes, start, 6);
    if (start[0] != 'B' || start[1] != 'M' || !in.Read(bytes + 6, sizeof(bytes) - 6)) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = Little32(bytes + 14);
    if (headerSize == 12) {
        return StillPicture(PictureFormat::Bmp, Little16(bytes + 18), Little16(bytes + 20));
    }
    if (headerSize < 16) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(Little32(bytes + 18));
    const auto height = static_cast<std::int32_t>(Little32(bytes + 22));
    if (width < 0 || height == INT32_MIN) {
        return std::nullopt;
    }
    return StillPicture(PictureFormat::Bmp, static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height < 0 ? -height : height));
}

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& path) {
    try {
        ByteSource in(path);
        std::uint8_t start[6];
        if (!in.Read(start, sizeof(start))) {
            return std::nullopt;
        }
        switch (start[0]) {
        case 'G':
            return ReadGif(in, start);
        case 0x89:
            return ReadPng(in, start);
        case 0xFF:
            return ReadJpeg(in, start);
        case 'B':
            return ReadBmp(in, start);
        default:
            return std::nullopt;
        }
    } catch (const IoError&) {
        return std::nullopt;
    }
}

} // namespace vellumark::support
