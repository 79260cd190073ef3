#include "browser_control/text_page_encoding.h"

#include "support/files.h"
#include "support/io_error.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <array>
#include <string_view>

namespace vellumark::browser_control {
namespace {

constexpr std::string_view kTextPageEnding = ".txt";
// How much of a page is read at a time.
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

bool IsTextPage(const std::string& path) {
    return path.size() > kTextPageEnding.size() &&
           support::AsciiLower(std::string_view(path).substr(path.size() - kTextPageEnding.size())) ==
               kTextPageEnding;
}

// How many bytes at the end of `bytes` begin a character that continues past them (0 to 3): they
// are judged with the next piece of the file.
std::size_t UnfinishedCharacter(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead is further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Reads the file in pieces: a text page may be large, and only its validity is wanted.
bool FileIsValidUtf8(const std::string& path) {
    support::FileReader reader(path);
    std::array<char, kPieceSize> piece{};
    std::string pending; // the start of a character the previous piece ended inside
    for (;;) {
        const std::size_t count = reader.Read(piece.data(), piece.size());
        if (count == 0) {
            return pending.empty();
        }
        pending.append(piece.data(), count);
        const std::size_t whole = pending.size() - UnfinishedCharacter(pending);
        if (!support::IsValidUtf8(std::string_view(pending).substr(0, whole))) {
            return false;
        }
        pending.erase(0, whole);
    }
}

} // namespace

std::optional<std::string> TextPageEncoding(const std::string& path) {
    if (!IsTextPage(path)) {
        return std::nullopt;
    }
    try {
        return FileIsValidUtf8(path) ? "UTF-8" : "windows-1252";
    } catch (const support::IoError&) {
        return "windows-1252";
    }
}

} // namespace vellumark::browser_control
