#include "references/readable_text.h"

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/fd_io.h"
#include "support/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vellumark::references {
namespace {

constexpr std::size_t PieceSize = std::size_t{64} * 1024;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfText = 26;

// Reads up to `size` bytes; fewer only at the end of the file. False on a read error.
bool ReadUpTo(int fd, std::string& buffer, std::size_t size) {
    buffer.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = support::ReadSome(fd, buffer.data() + done, size - done);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    buffer.resize(done);
    return true;
}

// The lines of an encrypted page after its marker line, unscrambled as they come: the page line
// rules (a line ends at a carriage return, a line feed right after it is skipped, byte 26 ends
// the text), each line unscrambled on its own (the key restarts per line) and ended with CR LF.
class LineUnscrambler {
public:
    // Appends the readable text of `stored` to `out`; false once byte 26 has ended the text.
    bool Take(std::string_view stored, std::string& out) {
        std::size_t at = 0;
        while (at < stored.size()) {
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (stored[at] == LineFeed) {
                    ++at;
                    continue;
                }
            }
            const std::size_t end = std::min(stored.find_first_of("\r\x1a", at), stored.size());
            protect::UnscrambleValuePiece(stored.substr(at, end - at), column_, plain_);
            out += plain_;
            column_ += end - at;
            if (end == stored.size()) {
                return true;
            }
            if (stored[end] == EndOfText) {
                Finish(out);
                return false;
            }
            out += "\r\n";
            column_ = 0;
            skipLineFeed_ = true;
            at = end + 1;
        }
        return true;
    }

    // After the marker line's carriage return.
    void SkipLineFeed() { skipLineFeed_ = true; }

    // A last line without a carriage return is a line too.
    void Finish(std::string& out) {
        if (column_ > 0) {
            out += "\r\n";
            column_ = 0;
        }
    }

private:
    std::size_t column_ = 0;
    bool skipLineFeed_ = false;
    std::string plain_;
};

// Encrypted when the first line is exactly the marker; `start` is the file's first bytes, more than
// the marker when the file has more.
bool StartsEncrypted(std::string_view start) {
    const std::string_view marker = protect::EncryptedPageMarker;
    return start.substr(0, marker.size()) == marker &&
           (start.size() == marker.size() || start[marker.size()] == CarriageReturn ||
            start[marker.size()] == EndOfText);
}

} // namespace

std::string ReadableText(std::string bytes) {
    if (!StartsEncrypted(bytes)) {
        return bytes;
    }
    std::string readable;
    std::string_view rest = std::string_view(bytes).substr(protect::EncryptedPageMarker.size());
    if (rest.empty() || rest.front() == EndOfText) {
        return readable;
    }
    rest.remove_prefix(1);
    readable.reserve(bytes.size());
    LineUnscrambler lines;
    lines.SkipLineFeed();
    if (lines.Take(rest, readable)) {
        lines.Finish(readable);
    }
    return readable;
}

bool ReadReadableText(const std::string& path, const std::function<bool(std::string_view)>& piece) {
    const support::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    std::string stored;
    if (!ReadUpTo(fd.Get(), stored, PieceSize)) {
        return false;
    }
    if (!StartsEncrypted(stored)) {
        while (!stored.empty()) {
            if (!piece(stored) || !ReadUpTo(fd.Get(), stored, PieceSize)) {
                return false;
            }
        }
        return true;
    }

    // The marker line itself is not part of the text; byte 26 right after it leaves no text.
    std::string_view rest = std::string_view(stored).substr(protect::EncryptedPageMarker.size());
    if (rest.empty() || rest.front() == EndOfText) {
        return true;
    }
    rest.remove_prefix(1);
    LineUnscrambler lines;
    lines.SkipLineFeed();
    std::string readable;
    for (;;) {
        readable.clear();
        const bool goesOn = lines.Take(rest, readable);
        if (!readable.empty() && !piece(readable)) {
            return false;
        }
        if (!goesOn) {
            return true;
        }
        if (!ReadUpTo(fd.Get(), stored, PieceSize)) {
            return false;
        }
        if (stored.empty()) {
            readable.clear();
            lines.Finish(readable);
            return readable.empty() || piece(readable);
        }
        rest = stored;
    }
}

} // namespace vellumark::references
