/*
 * Checks configuration section and key names, and their values, against the viewer's own key list.
 * FindConfigKey matches a name after trimming and ASCII lower-casing it. UnknownKeyProblem builds
 * on FindConfigKey and suggests the nearest known key by edit distance on the whole "section.key"
 * name. ValueProblem tests a value against the key's ValueKind.
 */
#include "config_keys.h"

#include "support/profile_reader.h"
#include "support/text_helpers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vellumark::book {

const std::vector<ConfigKey>& KnownConfigKeys() {
    return app::BookConfigKeys();
}

namespace {

// Queries are trimmed and lower-cased; the known names they are compared with are only
// lower-cased.
std::string Folded(std::string_view name) {
    return support::AsciiLower(support::TrimSpaces(name));
}

std::string FullName(const ConfigKey& key) {
    return key.section + "." + key.key;
}

// Edits (insert, delete, replace, swap of neighbours) between two names, letter case ignored.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // Optimal string alignment table: d[i][j] is the cost of turning the first i letters of a into
    // the first j of b, and row and column zero count pure inserts or deletes. The comparison is
    // exact, so callers pass lower-cased text.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one edit, e.g. "tilte" to "title" is 1 rather than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

const ConfigKey* FindConfigKey(std::string_view section, std::string_view key) {
    const std::string wantedSection = Folded(section);
    const std::string wantedKey = Folded(key);
    // Scans in list order and returns a pointer into the list KnownConfigKeys returns.
    for (const auto& known : KnownConfigKeys()) {
        if (support::AsciiLower(known.section) == wantedSection &&
            support::AsciiLower(known.key) == wantedKey) {
            return &known;
        }
    }
    return nullptr;
}

std::optional<std::string> UnknownKeyProblem(std::string_view section, std::string_view key) {
    if (FindConfigKey(section, key) != nullptr) {
        return std::nullopt;
    }
    const std::string wantedSection = Folded(section);
    // Decides both whether the suggestion search is narrowed to one section and whether the
    // message speaks of a key or a section.
    const bool sectionKnown =
        std::any_of(KnownConfigKeys().begin(), KnownConfigKeys().end(),
                    [&](const auto& k) { return support::AsciiLower(k.section) == wantedSection; });
    // Within a known section the nearest key of that section; otherwise the nearest of all.
    const std::string wanted = support::AsciiLower(std::string(support::TrimSpaces(section)) + "." +
                                                   std::string(support::TrimSpaces(key)));
    const ConfigKey* nearest = nullptr;
    // Strict < below keeps the earliest key in list order when distances tie.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const auto& known : KnownConfigKeys()) {
        if (sectionKnown && support::AsciiLower(known.section) != wantedSection) {
            continue;
        }
        const std::size_t distance = EditDistance(wanted, support::AsciiLower(FullName(known)));
        if (distance < best) {
            best = distance;
            nearest = &known;
        }
    }
    const std::string what = sectionKnown ? "unknown key " : "unknown section ";
    const std::string named =
        sectionKnown ? std::string(support::TrimSpaces(section)) + "." + std::string(support::TrimSpaces(key))
                     : "[" + std::string(support::TrimSpaces(section)) + "]";
    // Dereferences nearest, which needs the scanned list to have had at least one key: with
    // sectionKnown a key of that section exists, otherwise the whole list must be non-empty.
    return what + named + " (nearest known key: " + FullName(*nearest) + ")";
}

std::optional<std::string> ValueProblem(const ConfigKey& key, std::string_view value) {
    const std::string name = FullName(key);
    switch (key.kind) {
    case ValueKind::Flag:
        // Exact text only, so values such as "true", "yes" or "01" are refused.
        if (value != "0" && value != "1") {
            return name + " must be 0 or 1, not '" + std::string(value) + "'";
        }
        return std::nullopt;
    case ValueKind::Size: {
        // The same reading as the viewer's: "0x" and "$" hexadecimal, decimal with a sign.
        std::string text(value);
        // "0x320" becomes "$320" so both hexadecimal forms go through ParseProfileInteger alike; a
        // bare "0x" is left as it is.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text = "$" + text.substr(2);
        }
        // Parsed only to validate; the number itself is not used.
        std::int32_t number = 0;
        if (!support::ParseProfileInteger(text, number)) {
            return name + " must be a whole number (such as 800, $320 or 0x320), not '" + std::string(value) +
                   "'";
        }
        return std::nullopt;
    }
    // These kinds accept any value.
    case ValueKind::Text:
    case ValueKind::Picture:
    case ValueKind::Password:
        return std::nullopt;
    }
    // Reached only when kind holds none of the listed enumerators.
    return std::nullopt;
}

} // namespace vellumark::book
