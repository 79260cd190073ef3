#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellumark::support {

// A small INI-style text document held in memory as its lines, searched with plain text rules:
// a header is any line holding both "[" and "]"; a key line is any line holding "="; names match
// without regard to ASCII case and to surrounding spaces. Lines are kept exactly as loaded, so
// free text and blank lines survive a rewrite. Each user opens its own document (no process-wide
// one), used in the order open, reads and writes, close.
class IniText {
public:
    // Starts an empty document for `path`; loads its lines when a file exists there. Only a
    // regular file of the user's own counts: anything else at the name (a FIFO, a link, a folder,
    // another user's file, one too large to be a document of ours) counts as absent and
    // IgnoredReason() says why. A file that cannot be read raises IoError.
    void OpenIniText(const std::string& path);

    // Why the file at the path given to OpenIniText was not loaded; empty when it was, or when
    // there was none.
    const std::string& IgnoredReason() const { return ignored_; }

    // The key's value (spaces trimmed) in the first matching section, or `defaultValue`. The scan
    // goes on past the next header, so a key missing from its section is found in a later one.
    std::string ReadIniValue(const std::string& section, const std::string& key,
                             const std::string& defaultValue) const;

    // Sets the key in the first matching section, adding the section (after a blank line) or the
    // key line as needed, then saves the document. Raises IoError when it cannot be saved.
    void WriteIniValue(const std::string& section, const std::string& key, const std::string& value);

    // Saves the document (also when it was only read) and discards it. Raises IoError when it
    // cannot be saved; the document is discarded all the same.
    void CloseIniText();

    bool IsOpen() const { return path_.has_value(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Save() const;

    std::optional<std::string> path_;
    std::vector<std::string> lines_;
    std::string ignored_;
};

} // namespace vellumark::support
