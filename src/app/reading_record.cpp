/*
 * Reads and writes one book's reading record as a tab-separated text file in the state folder,
 * named after the book's identity. FormatReadingRecord escapes each text field and joins the
 * fields with tabs; ParseReadingRecord splits lines and fields, unescapes them and keeps only
 * well-formed "last" and "mark" lines. Load and Save do nothing without both a state folder and an
 * identity.
 */
#include "app/reading_record.h"

#include "support/state_folder.h"

#include <charconv>
#include <string_view>

namespace vellumark::app {
namespace {

// Bytes below the space, the delete byte and '%' are written as "%XX"; everything else, UTF-8
// included, as it is.
std::string Escaped(std::string_view text) {
    // Each escaped byte becomes '%' and the hex digits of its high and low nibble: a tab (9)
    // becomes "%09", '%' (37) becomes "%25".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char byte : text) {
        if (byte < 0x20 || byte == 0x7f || byte == '%') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Accepts lower-case hex as well as the upper case Escaped writes. A '%' without two hex digits
// after it makes the whole field unreadable.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            out += text[at];
            continue;
        }
        // Two bytes must follow the '%': for "a%4" at is 1 and the size 3, so it fails.
        if (at + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[at + 1]);
        const int low = HexValue(text[at + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes over both digits.
        at += 2;
    }
    return out;
}

// Splits on every tab and keeps empty fields: "a\t\tb" gives three, and a line without a tab gives
// one.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string FileName(const std::string& identity) {
    return "reading-" + identity;
}

} // namespace

ReadingRecord ParseReadingRecord(const std::string& bytes) {
    ReadingRecord record;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        // The last line need not end with '\n'; an empty line yields one field and is passed over.
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto fields = Fields(line);
        if (fields.size() != 3) {
            continue;
        }
        // Both fields are unescaped for either kind of line, so a bad escape in either drops the
        // line.
        auto first = Unescaped(fields[1]);
        auto second = Unescaped(fields[2]);
        if (!first || !second) {
            continue;
        }
        if (fields[0] == "last") {
            long top = 0;
            // The scroll top is read from the raw field: the whole field must parse as a long,
            // which must not be negative, and the address must not be empty.
            const auto [stop, error] =
                std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), top);
            if (error == std::errc() && stop == fields[1].data() + fields[1].size() && top >= 0 &&
                !second->empty()) {
                // A later valid "last" line replaces an earlier one.
                record.last = LastPlace{std::move(*second), top};
            }
        } else if (fields[0] == "mark" && !first->empty()) {
            // The file holds address then title, while Bookmark holds title first; a mark with an
            // empty address is dropped.
            record.bookmarks.push_back({std::move(*second), std::move(*first)});
        }
    }
    return record;
}

std::string FormatReadingRecord(const ReadingRecord& record) {
    std::string out;
    if (record.last) {
        // The last place is written first, then every bookmark in order.
        out +=
            "last\t" + std::to_string(record.last->scrollTop) + '\t' + Escaped(record.last->address) + '\n';
    }
    for (const auto& mark : record.bookmarks) {
        out += "mark\t" + Escaped(mark.address) + '\t' + Escaped(mark.title) + '\n';
    }
    return out;
}

ReadingRecord LoadReadingRecord(const std::string& stateFolder, const std::string& identity) {
    if (stateFolder.empty() || identity.empty()) {
        return {};
    }
    // A file that is missing, unreadable or over MaxReadingRecordBytes yields no bytes and so an
    // empty record.
    const auto bytes = support::ReadStateFile(stateFolder, FileName(identity), MaxReadingRecordBytes);
    return bytes ? ParseReadingRecord(*bytes) : ReadingRecord{};
}

void SaveReadingRecord(const std::string& stateFolder, const std::string& identity,
                       const ReadingRecord& record) {
    // Without a state folder or an identity nothing is written and no error is raised.
    if (stateFolder.empty() || identity.empty()) {
        return;
    }
    support::WriteStateFile(stateFolder, FileName(identity), FormatReadingRecord(record));
}

} // namespace vellumark::app
