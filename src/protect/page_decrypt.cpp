#include "protect/page_decrypt.h"

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/file_bytes.h"
#include "support/text_helpers.h"
#include "support/text_lines.h"

namespace vellumark::protect {

namespace {

// The text between the first double quote at or after `from` and the next one; empty with fewer
// than two.
std::string QuotedText(const std::string& line, std::size_t from) {
    const auto open = line.find('"', from);
    if (open == std::string::npos) {
        return {};
    }
    const auto close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return {};
    }
    return line.substr(open + 1, close - open - 1);
}

} // namespace

bool IsPasswordComment(const std::string& line) {
    return line.find("<!--") != std::string::npos &&
           support::AsciiUpper(line).find("PASSWORD=") != std::string::npos;
}

PasswordComment ReadPasswordComment(const std::string& line, const std::string& storedLine) {
    PasswordComment comment;
    comment.password = QuotedText(line, 0);
    const auto page = support::AsciiUpper(storedLine).find("PAGE=");
    comment.pageName =
        page == std::string::npos ? std::string(UnnamedPageName) : QuotedText(storedLine, page + 5);
    return comment;
}

std::string DecryptPageBytes(const std::string& storedBytes, const PagePasswordCheck& check) {
    const auto lines = support::SplitPageLines(storedBytes);
    // An empty file still has a first line: the empty one.
    const std::string first = lines.empty() ? std::string() : lines.front();
    const bool encrypted = first == EncryptedPageMarker;
    std::string out;
    out.reserve(storedBytes.size() + 2);
    if (!encrypted) {
        // The first line is never taken for a password comment.
        support::AppendTextLine(out, first);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& stored = lines[i];
        std::string line = encrypted ? UnscrambleValue(stored) : stored;
        if (IsPasswordComment(line)) {
            const auto comment = ReadPasswordComment(line, stored);
            if (!check(comment.password, comment.pageName)) {
                // Nothing after a refused comment reaches the browser.
                support::AppendTextLine(out, InvalidPasswordLine);
                return out;
            }
            line = MaskedPasswordLine;
        }
        support::AppendTextLine(out, line);
    }
    return out;
}

void DecryptPageFile(const std::string& source, const std::string& destination,
                     const PagePasswordCheck& check) {
    const std::string storedBytes = support::ReadFileBytes(source);
    // Created before any password is asked for: a destination that cannot be written fails at once.
    support::FileWriter writer(destination);
    writer.Write(DecryptPageBytes(storedBytes, check));
    writer.Close();
}

} // namespace vellumark::protect
