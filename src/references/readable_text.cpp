#include "references/readable_text.h"

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/text_lines.h"
#include "support/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vellumark::references {

std::optional<std::string> ReadReadableText(const std::string& path) {
    const support::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return ReadableText(std::move(bytes));
}

std::string ReadableText(std::string bytes) {
    const std::string_view marker = protect::EncryptedPageMarker;
    if (bytes.compare(0, marker.size(), marker) != 0) {
        return bytes;
    }
    const auto lines = support::SplitPageLines(bytes);
    if (lines.empty() || lines.front() != marker) {
        return bytes;
    }
    std::string readable;
    readable.reserve(bytes.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        support::AppendTextLine(readable, protect::UnscrambleValue(lines[i]));
    }
    return readable;
}

} // namespace vellumark::references
