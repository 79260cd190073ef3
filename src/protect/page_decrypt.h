#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vellumark::protect {

// The line that replaces an accepted password comment in the displayed page (30 characters), so the
// password never reaches the browser.
inline constexpr std::string_view MaskedPasswordLine = "<!--PASSWORD= \"**********\" -->";
// The last line of a page whose password was refused; nothing after the comment is shown.
inline constexpr std::string_view InvalidPasswordLine = "Invalid Password";
// The page name of password comments without "PAGE=": such pages share one remembered password.
inline constexpr std::string_view UnnamedPageName = "Nopage";

// Asked for every password comment: (page password, page name) -> may the page be shown.
using PagePasswordCheck = std::function<bool(const std::string& password, const std::string& pageName)>;

// Called now and then while a large page is read, so the interface can stay responsive.
using DecryptProgress = std::function<void()>;

// Thrown by a progress callback to end a decryption early (the viewer is ending): the page goes on
// as it is stored, and nothing is asked or written for it.
struct DecryptStopped : std::exception {
    const char* what() const noexcept override { return "the decryption was stopped"; }
};

// A page is read in pieces of this size, and the progress is called after every such piece; only
// the pieces, never the whole page, are held in memory.
inline constexpr std::size_t PageReadPieceSize = std::size_t{1} << 20;

// The quoted values of a password comment are kept up to this many bytes. No password that long can
// be typed (the box takes 255 characters) or remembered, so a longer one is refused all the same;
// a page name that long is told apart by its first bytes only.
inline constexpr std::size_t MaxCommentValueSize = std::size_t{64} << 10;

// What a password comment asks for. A line (after unscrambling) is a password comment when it holds
// "<!--" and, in any letter case, "PASSWORD=". The password is the text between the line's first
// two double quotes; the page name comes from the stored line (before unscrambling): the quoted
// text after its first "PAGE=", or "Nopage" when it has none.
struct PasswordComment {
    std::string password;
    std::string pageName;
};

// What a decryption found out about the page.
struct DecryptOutcome {
    // The displayable text is byte for byte the stored page (a plain page whose lines all end with
    // CR LF, without password comments or byte 26): there is nothing to rewrite.
    bool unchanged = false;
};

// The displayable text of a stored page: reads `source` as a page (plain or encrypted), answers
// each password comment through `check`, and writes the result to `destination` (created or
// replaced). A refused password ends the output with "Invalid Password". The page is streamed:
// memory does not grow with its size. Input/output failures raise support::IoError; the
// destination is then incomplete.
DecryptOutcome DecryptPageFile(const std::string& source, const std::string& destination,
                               const PagePasswordCheck& check, const DecryptProgress& progress = {});

// The same on bytes in memory, read in pieces of `pieceSize` bytes (any size gives the same text).
std::string DecryptPageBytes(std::string_view storedBytes, const PagePasswordCheck& check,
                             std::size_t pieceSize = PageReadPieceSize);

// What a page shows to a reader who gives no password, worked out without asking anything: whether
// it holds a password comment (it then asks for a password when opened), and the start of the text
// it shows before its first one (all of it when it has none). Lists of pages read a page through
// here, so they never show more of it than the page itself shows unanswered. Fed the stored bytes in
// pieces of any size, with only the kept text held in memory.
class UnansweredPage {
public:
    // `keep`: how many bytes of the shown text are kept.
    explicit UnansweredPage(std::size_t keep);
    ~UnansweredPage();
    UnansweredPage(const UnansweredPage&) = delete;
    UnansweredPage& operator=(const UnansweredPage&) = delete;

    // Feeds the next stored bytes. False once the page shows nothing more (a password comment, or
    // byte 26): the rest need not be fed.
    bool Feed(std::string_view storedPiece);
    // The stored page has no more bytes.
    void Finish();

    bool AsksPassword() const { return asksPassword_; }
    // The first `keep` bytes of the text shown before the first password comment.
    const std::string& ShownText() const { return shown_; }

private:
    class Decoding;
    std::unique_ptr<Decoding> decoding_;
    std::size_t keep_;
    bool asksPassword_ = false;
    std::string shown_;
    std::size_t shownBeforeComment_ = 0;
};

// Reads the page file at `path` whole into `page` (fed and finished). Raises support::IoError when
// the file cannot be read.
void ReadUnansweredPage(const std::string& path, UnansweredPage& page);

} // namespace vellumark::protect
