#pragma once

#include <wx/string.h>

#include <string>

namespace vellumark::wx {

// The logic keeps texts and paths as bytes. Book files written on other systems are not always
// UTF-8, so bytes that are not valid UTF-8 are shown as Latin-1 rather than dropped.
inline wxString ToWx(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty()) {
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    return text;
}

inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Paths the toolkit hands back (from the file dialog or a drop) in the file system's encoding.
inline std::string PathFromWx(const wxString& path) {
    const wxScopedCharBuffer bytes = path.fn_str();
    return std::string(bytes.data(), bytes.length());
}

// Message texts use a carriage return for a line break; the toolkit wants line feeds.
inline wxString MessageTextToWx(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return ToWx(lines);
}

} // namespace vellumark::wx
