#include "protect/page_decrypt.h"

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/files.h"
#include "support/text_lines.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vellumark::protect {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfText = 26;
constexpr char Quote = '"';
constexpr std::string_view CommentOpen = "<!--";
constexpr std::string_view PasswordKey = "PASSWORD=";
constexpr std::string_view PageKey = "PAGE=";

// ASCII letters only, as everywhere in the page format; inlined, as it runs for every byte.
constexpr char AsciiUpperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool SameLetterAnyCase(char a, char b) {
    return AsciiUpperByte(a) == AsciiUpperByte(b);
}

// Watches the pieces of one line for the first occurrence of a pattern, also across piece borders.
class PatternWatch {
public:
    PatternWatch(std::string_view pattern, bool anyCase) : pattern_(pattern), anyCase_(anyCase) {}

    bool Found() const { return found_; }

    // Feeds the next piece of the line. At the first occurrence, returns the index in `piece` just
    // past it; afterwards (and until then) nothing.
    std::optional<std::size_t> Feed(std::string_view piece) {
        if (found_ || piece.empty()) {
            return std::nullopt;
        }
        // An occurrence that starts in the bytes kept from earlier pieces.
        if (const std::size_t carried = tail_.size(); carried > 0) {
            std::string border = tail_;
            border.append(piece.substr(0, std::min(piece.size(), pattern_.size() - 1)));
            if (const auto at = Search(border); at != std::string_view::npos && at < carried) {
                return Hit(at + pattern_.size() - carried);
            }
        }
        if (const auto at = Search(piece); at != std::string_view::npos) {
            return Hit(at + pattern_.size());
        }
        const std::size_t keep = pattern_.size() - 1;
        if (piece.size() >= keep) {
            tail_.assign(piece.substr(piece.size() - keep));
        } else {
            tail_.append(piece);
            tail_.erase(0, tail_.size() > keep ? tail_.size() - keep : 0);
        }
        return std::nullopt;
    }

private:
    std::size_t Search(std::string_view text) const {
        const auto at = anyCase_ ? std::search(text.begin(), text.end(), pattern_.begin(), pattern_.end(),
                                               SameLetterAnyCase)
                                 : std::search(text.begin(), text.end(), pattern_.begin(), pattern_.end());
        return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
    }

    std::size_t Hit(std::size_t end) {
        found_ = true;
        tail_.clear();
        return end;
    }

    std::string_view pattern_;
    bool anyCase_;
    bool found_ = false;
    std::string tail_; // the last bytes seen, one fewer than the pattern
};

// Collects the text between the first two double quotes of what it is fed.
class QuoteWatch {
public:
    void Feed(std::string_view piece) {
        while (!piece.empty() && quotes_ < 2) {
            const auto quote = piece.find(Quote);
            if (quotes_ == 1) {
                Keep(piece.substr(0, quote));
            }
            if (quote == std::string_view::npos) {
                return;
            }
            ++quotes_;
            piece.remove_prefix(quote + 1);
        }
    }

    // Empty with fewer than two quotes.
    std::string Text() const { return quotes_ == 2 ? text_ : std::string(); }

private:
    void Keep(std::string_view bytes) {
        const std::size_t room = MaxCommentValueSize - std::min(MaxCommentValueSize, text_.size());
        text_.append(bytes.substr(0, room));
    }

    int quotes_ = 0;
    std::string text_;
};

// Where the displayable text goes. Whatever was written of a line that turns out to be a password
// comment is taken back, so the sink can be cut back to an earlier size.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    virtual void CutBackTo(std::uint64_t size) = 0;
};

class StringSink : public TextSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    void CutBackTo(std::uint64_t size) override { text.resize(size); }
    std::string text;
};

// Gathers small writes (a line and its line end at a time) into large ones; a cut back within what
// is still gathered costs nothing.
class GatheringSink : public TextSink {
public:
    explicit GatheringSink(TextSink& target) : target_(target) {}

    void Write(std::string_view bytes) override {
        gathered_.append(bytes);
        if (gathered_.size() >= PageReadPieceSize) {
            Flush();
        }
    }

    void CutBackTo(std::uint64_t size) override {
        if (size >= passedOn_) {
            gathered_.resize(static_cast<std::size_t>(size - passedOn_));
            return;
        }
        gathered_.clear();
        target_.CutBackTo(size);
        passedOn_ = size;
    }

    void Flush() {
        target_.Write(gathered_);
        passedOn_ += gathered_.size();
        gathered_.clear();
    }

private:
    TextSink& target_;
    std::string gathered_;
    std::uint64_t passedOn_ = 0;
};

class FileSink : public TextSink {
public:
    explicit FileSink(support::FileWriter& writer) : writer_(writer) {}
    void Write(std::string_view bytes) override { writer_.Write(bytes); }
    void CutBackTo(std::uint64_t size) override { writer_.Truncate(size); }

private:
    support::FileWriter& writer_;
};

// Turns a stored page, fed in pieces of any size, into its displayable text. Only the current piece
// and a few bytes of state are held: the page's lines are written as they arrive, and a line that
// turns out to be a password comment is cut back and replaced when its end is reached.
//
// Its state, besides the line being read, is four named parts; each input moves them so:
//   Kind      Undecided -> Plain      when the first line grows longer than the marker, or ends
//                                     as anything else;
//             Undecided -> Encrypted  when the first line ends as the marker (that line is not
//                                     shown, and the output is no longer the stored page).
//   Position  InLine -> AfterCarriageReturn  at a carriage return (the line ends there);
//             AfterCarriageReturn -> InLine  at the next byte: a line feed is the rest of that line
//                                     end and is skipped; any other byte begins the next line, and
//                                     the lone carriage return makes the output differ.
//   Ending    Reading -> Refused      when a password comment is refused (nothing more is read or
//                                     written, not even the last line's end);
//             Reading -> EndOfText    after the piece holding byte 26, cut before it.
//   Copy      Verbatim -> Altered     when the page is encrypted, a password comment is rewritten,
//                                     a line ends otherwise than CR LF (a lone CR, or the last line
//                                     without an end, or an empty page, which shows one empty
//                                     line), or byte 26 ends the page early. Verbatim at the end
//                                     means there is nothing to rewrite.
class PageDecoder {
public:
    PageDecoder(const PagePasswordCheck& check, TextSink& sink) : check_(check), sink_(sink) {}

    // Feeds the next bytes of the stored page. False once the page has ended (byte 26 or a refused
    // password): the rest is not read.
    bool Feed(std::string_view piece) {
        if (ending_ != Ending::Reading) {
            return false;
        }
        const auto endOfText = piece.find(EndOfText);
        piece = piece.substr(0, endOfText);
        std::size_t at = 0;
        while (at < piece.size() && ending_ == Ending::Reading) {
            if (position_ == Position::AfterCarriageReturn) {
                position_ = Position::InLine;
                if (piece[at] == LineFeed) {
                    ++at;
                    continue;
                }
                copy_ = Copy::Altered;
            }
            const auto cr = piece.find(CarriageReturn, at);
            const std::size_t stop = cr == std::string_view::npos ? piece.size() : cr;
            LinePiece(piece.substr(at, stop - at));
            if (cr == std::string_view::npos) {
                break;
            }
            EndLine();
            position_ = Position::AfterCarriageReturn;
            at = cr + 1;
        }
        if (endOfText != std::string_view::npos && ending_ == Ending::Reading) {
            ending_ = Ending::EndOfText;
            copy_ = Copy::Altered;
        }
        return ending_ == Ending::Reading;
    }

    // The stored page has no more bytes.
    DecryptOutcome Finish() {
        if (ending_ != Ending::Refused) {
            if (position_ == Position::AfterCarriageReturn) {
                copy_ = Copy::Altered; // a carriage return without its line feed at the very end
            }
            // A final line without a line end still counts; an empty page shows one empty line.
            if (lineBytes_ > 0 || lines_ == 0) {
                EndLine();
                copy_ = Copy::Altered; // the stored page lacked this line end
            }
        }
        DecryptOutcome outcome;
        outcome.unchanged = copy_ == Copy::Verbatim;
        return outcome;
    }

private:
    void Out(std::string_view bytes) {
        sink_.Write(bytes);
        written_ += bytes.size();
    }

    void LinePiece(std::string_view stored) {
        if (stored.empty()) {
            return;
        }
        if (lines_ == 0) {
            FirstLinePiece(stored);
            return;
        }
        std::string_view line = stored;
        if (kind_ == Kind::Encrypted) {
            UnscrambleValuePiece(stored, lineBytes_, plain_);
            line = plain_;
        }
        lineBytes_ += stored.size();
        Out(line);
        commentOpen_.Feed(line);
        passwordKey_.Feed(line);
        password_.Feed(line);
        if (const auto afterKey = pageKey_.Feed(stored)) {
            pageName_.Feed(stored.substr(*afterKey));
        } else if (pageKey_.Found()) {
            pageName_.Feed(stored);
        }
    }

    // The first line decides whether the page is encrypted; it is never taken for a password
    // comment. It is held only while it could still be the marker.
    void FirstLinePiece(std::string_view stored) {
        lineBytes_ += stored.size();
        if (kind_ != Kind::Undecided) {
            Out(stored);
            return;
        }
        firstLine_.append(stored);
        if (firstLine_.size() > EncryptedPageMarker.size()) {
            kind_ = Kind::Plain;
            Out(firstLine_);
        }
    }

    void EndLine() {
        if (lines_ == 0) {
            if (kind_ == Kind::Undecided) {
                kind_ = firstLine_ == EncryptedPageMarker ? Kind::Encrypted : Kind::Plain;
                if (kind_ == Kind::Plain) {
                    Out(firstLine_);
                }
            }
            if (kind_ == Kind::Encrypted) {
                copy_ = Copy::Altered;
            } else {
                Out(support::WrittenLineEnd);
            }
        } else if (commentOpen_.Found() && passwordKey_.Found()) {
            AnswerComment();
        } else {
            Out(support::WrittenLineEnd);
        }
        ++lines_;
        lineStart_ = written_;
        lineBytes_ = 0;
        commentOpen_ = PatternWatch(CommentOpen, false);
        passwordKey_ = PatternWatch(PasswordKey, true);
        pageKey_ = PatternWatch(PageKey, true);
        password_ = QuoteWatch();
        pageName_ = QuoteWatch();
    }

    void AnswerComment() {
        copy_ = Copy::Altered;
        sink_.CutBackTo(lineStart_);
        written_ = lineStart_;
        const std::string pageName = pageKey_.Found() ? pageName_.Text() : std::string(UnnamedPageName);
        if (check_(password_.Text(), pageName)) {
            Out(MaskedPasswordLine);
            Out(support::WrittenLineEnd);
            return;
        }
        // Nothing after a refused comment reaches the browser.
        Out(InvalidPasswordLine);
        Out(support::WrittenLineEnd);
        ending_ = Ending::Refused;
    }

    const PagePasswordCheck& check_;
    TextSink& sink_;
    std::uint64_t written_ = 0;
    std::uint64_t lineStart_ = 0; // where the current line's output began
    std::size_t lines_ = 0;       // lines ended so far
    std::uint64_t lineBytes_ = 0; // stored bytes of the current line so far
    // The states, as the banner above describes them.
    enum class Kind { Undecided, Plain, Encrypted };
    enum class Position { InLine, AfterCarriageReturn };
    enum class Ending { Reading, Refused, EndOfText };
    enum class Copy { Verbatim, Altered };
    Kind kind_ = Kind::Undecided;
    Position position_ = Position::InLine;
    Ending ending_ = Ending::Reading;
    Copy copy_ = Copy::Verbatim;
    std::string firstLine_; // held while Kind is Undecided
    PatternWatch commentOpen_{CommentOpen, false};
    PatternWatch passwordKey_{PasswordKey, true};
    PatternWatch pageKey_{PageKey, true};
    QuoteWatch password_;
    QuoteWatch pageName_;
    std::string plain_; // the current piece unscrambled
};

// Keeps the first bytes written, up to a limit.
class KeepingSink : public TextSink {
public:
    KeepingSink(std::string& kept, std::size_t keep) : kept_(kept), keep_(keep) {}
    void Write(std::string_view bytes) override {
        kept_.append(bytes.substr(0, keep_ - std::min(keep_, kept_.size())));
    }
    void CutBackTo(std::uint64_t size) override {
        if (size < kept_.size()) {
            kept_.resize(static_cast<std::size_t>(size));
        }
    }

private:
    std::string& kept_;
    std::size_t keep_;
};

} // namespace

// The decoder of an unanswered page, with the sink and the refusing check it holds on to.
class UnansweredPage::Decoding {
public:
    Decoding(UnansweredPage& page, std::size_t keep)
        : sink_(page.shown_, keep), check_([&page](const std::string&, const std::string&) {
              // The decoder has taken back the comment's line: what is kept now is all the page
              // shows before it. The refusal line it writes next is cut off again below.
              page.asksPassword_ = true;
              page.shownBeforeComment_ = page.shown_.size();
              return false;
          }),
          decoder_(check_, sink_) {}

    PageDecoder& Decoder() { return decoder_; }

private:
    KeepingSink sink_;
    PagePasswordCheck check_;
    PageDecoder decoder_;
};

UnansweredPage::UnansweredPage(std::size_t keep) : keep_(keep) {
    decoding_ = std::make_unique<Decoding>(*this, keep_);
}

UnansweredPage::~UnansweredPage() = default;

bool UnansweredPage::Feed(std::string_view storedPiece) {
    const bool more = decoding_->Decoder().Feed(storedPiece);
    if (asksPassword_) {
        shown_.resize(std::min(shown_.size(), shownBeforeComment_));
    }
    return more;
}

void UnansweredPage::Finish() {
    decoding_->Decoder().Finish();
    if (asksPassword_) {
        shown_.resize(std::min(shown_.size(), shownBeforeComment_));
    }
}

void ReadUnansweredPage(const std::string& path, UnansweredPage& page) {
    support::FileReader reader(path);
    std::vector<char> piece(PageReadPieceSize);
    for (;;) {
        const std::size_t got = reader.Read(piece.data(), piece.size());
        if (got == 0 || !page.Feed(std::string_view(piece.data(), got))) {
            break;
        }
    }
    page.Finish();
}

std::string DecryptPageBytes(std::string_view storedBytes, const PagePasswordCheck& check,
                             std::size_t pieceSize) {
    StringSink sink;
    PageDecoder decoder(check, sink);
    pieceSize = std::max<std::size_t>(pieceSize, 1);
    for (std::size_t at = 0; at < storedBytes.size(); at += pieceSize) {
        if (!decoder.Feed(storedBytes.substr(at, pieceSize))) {
            break;
        }
    }
    decoder.Finish();
    return std::move(sink.text);
}

DecryptOutcome DecryptPageFile(const std::string& source, const std::string& destination,
                               const PagePasswordCheck& check, const DecryptProgress& progress) {
    support::FileReader reader(source);
    // Created before any password is asked for: a destination that cannot be written fails at once.
    support::FileWriter writer(destination);
    FileSink file(writer);
    GatheringSink sink(file);
    PageDecoder decoder(check, sink);
    std::vector<char> piece(PageReadPieceSize);
    for (;;) {
        const std::size_t got = reader.Read(piece.data(), piece.size());
        if (got == 0 || !decoder.Feed(std::string_view(piece.data(), got))) {
            break;
        }
        if (progress) {
            progress();
        }
    }
    const DecryptOutcome outcome = decoder.Finish();
    sink.Flush();
    writer.Close();
    return outcome;
}

} // namespace vellumark::protect
