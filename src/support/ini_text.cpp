#include "support/ini_text.h"

#include "support/fd_io.h"
#include "support/files.h"
#include "support/io_error.h"
#include "support/own_files.h"
#include "support/text_helpers.h"
#include "support/text_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellumark::support {

namespace {

// Owner-only access from the first write on, also over a file someone left more open: the reader's
// only user is the remembered-password store.
constexpr mode_t IniFileMode = 0600;

// Far more than any store of remembered passwords grows to; a larger file is no document of ours.
constexpr std::size_t MaxIniFileSize = std::size_t{16} << 20;

bool IsHeaderLine(const std::string& line) {
    return line.find('[') != std::string::npos && line.find(']') != std::string::npos;
}

// The text after the first "[" up to the first "]" after it (or to the end of the line).
std::string SectionName(const std::string& line) {
    const auto open = line.find('[');
    const auto close = line.find(']', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

bool IsKeyLine(const std::string& line) {
    return line.find('=') != std::string::npos;
}

std::string KeyName(const std::string& line) {
    return TrimSpaces(line.substr(0, line.find('=')));
}

std::string KeyValue(const std::string& line) {
    return TrimSpaces(line.substr(line.find('=') + 1));
}

bool NamesMatch(const std::string& a, const std::string& b) {
    return TrimSpaces(AsciiUpper(a)) == TrimSpaces(AsciiUpper(b));
}

// Index of the first header naming `section`, or -1.
std::ptrdiff_t FindSection(const std::vector<std::string>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsHeaderLine(lines[i]) && NamesMatch(SectionName(lines[i]), section)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

} // namespace

void IniText::OpenIniText(const std::string& path) {
    path_ = path;
    lines_.clear();
    ignored_.clear();
    OwnFileCheck check = OpenOwnFile(path, MaxIniFileSize);
    ignored_ = check.refusal;
    if (!check.fd.Valid()) {
        return;
    }
    std::string bytes;
    if (const int error = ReadToEnd(check.fd.Get(), bytes, MaxIniFileSize); error == EFBIG) {
        // It grew past its bound since it was checked: ignored, as it would have been then.
        ignored_ = "it is larger than " + std::to_string(MaxIniFileSize) + " bytes";
        return;
    } else if (error != 0) {
        throw IoError("Cannot read " + path + ": " + std::strerror(error), error);
    }
    lines_ = SplitIniLines(bytes);
}

std::string IniText::ReadIniValue(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
    const auto header = FindSection(lines_, section);
    if (header < 0) {
        return defaultValue;
    }
    // The scan runs on past the next header, into later sections.
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
        if (IsKeyLine(lines_[i]) && NamesMatch(KeyName(lines_[i]), key)) {
            return KeyValue(lines_[i]);
        }
    }
    return defaultValue;
}

void IniText::WriteIniValue(const std::string& section, const std::string& key, const std::string& value) {
    auto header = FindSection(lines_, section);
    if (header < 0) {
        lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        header = static_cast<std::ptrdiff_t>(lines_.size()) - 1;
    }
    const auto first = static_cast<std::size_t>(header) + 1;
    std::size_t stoppedAt = lines_.size(); // the line holding "[" that ended the walk, if any
    for (std::size_t i = first; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        if (IsKeyLine(line) && NamesMatch(KeyName(line), key)) {
            lines_[i] = KeyName(line) + "=" + value;
            Save();
            return;
        }
        if (line.find('[') != std::string::npos) {
            stoppedAt = i;
            break;
        }
    }
    const std::string newLine = key + "=" + value;
    if (stoppedAt == lines_.size()) {
        lines_.push_back(newLine);
    } else {
        // Above the line before the next header, so the blank line added before each new header
        // stays directly above it; but never above the section's own header.
        const std::size_t at = stoppedAt - 1 >= first ? stoppedAt - 1 : first;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), newLine);
    }
    Save();
}

void IniText::CloseIniText() {
    // A failed save still discards the document, so the next OpenIniText starts fresh.
    struct Discard {
        IniText& self;
        ~Discard() {
            self.path_.reset();
            self.lines_.clear();
        }
    } discard{*this};
    Save();
}

void IniText::Save() const {
    if (!path_) {
        return;
    }
    ReplaceFileBytes(*path_, JoinTextLines(lines_), IniFileMode);
}

} // namespace vellumark::support
