#pragma once

#include "archive/inflate/inflate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace vellumark::archive::inflate_detail {

// Raised when the DecodedOutput refuses bytes; InflateEntry turns it into OutputError.
struct OutputRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decoded bytes on their way out. The buffer holds the 32 KB of history a back-reference may
// reach into, then room for a few 32 KB pieces, then an overflow area. A decoding step may start
// anywhere before the pieces' end and runs on into the overflow; once `next` has reached the
// pieces' end, every completed piece leaves in one Write and the last 32 KB written move down to
// become the history, followed by the few bytes that spilled into the overflow. So a flush moves
// little more than the history, and the fast loop runs until the pieces are full.
//
//   [ history 32 KB ][ piece ][ piece ][ piece ][ piece ][ overflow ]
//   ^ buffer          ^ pieces                            ^ PiecesEnd()
//
// Memory stays fixed however long the entry is.
class OutputWindow {
public:
    static constexpr std::size_t kPiece = 32768;
    static constexpr std::size_t kHistory = 32768;
    static constexpr std::size_t kPieceCount = 4;
    static constexpr std::size_t kLongestMatch = 258;
    // The most one decoding step writes: two literals, then a longest match (three literals are
    // fewer).
    static constexpr std::size_t kMostPerStep = 2 + kLongestMatch;
    // Word copies may write this far past a match's end (see CopyMatch).
    static constexpr std::size_t kSlack = 64;
    // A step that starts just before PiecesEnd() ends within this.
    static constexpr std::size_t kOverflow = kMostPerStep + kSlack;
    static_assert(kOverflow < kPiece, "what spills over must fit in the piece being filled");

    explicit OutputWindow(DecodedOutput& sink);

    // Where the next decoded byte goes.
    std::uint8_t* next;
    // The entry's first byte while it is still in the buffer, else the oldest history byte: a
    // back-reference may not reach before it (the window starts empty, not with stale bytes).
    const std::uint8_t* oldest;

    // Decoding steps may start while `next` is before PiecesEnd(); each one writes at most
    // kOverflow bytes from where it starts.
    std::uint8_t* PiecesEnd() const { return pieces_ + kPieceCount * kPiece; }
    // Bytes that may be written from `next` on without passing PiecesEnd(); 0 once it is passed.
    std::size_t Room() const { return next < PiecesEnd() ? static_cast<std::size_t>(PiecesEnd() - next) : 0; }

    // Makes room for at least one decoding step, writing the pieces completed so far.
    void MakeRoom() {
        if (next >= PiecesEnd()) {
            WriteWholePieces();
        }
    }
    // Writes every completed 32 KB piece (and nothing of the piece being filled).
    void WriteWholePieces();
    // Writes everything decoded and not yet written: the entry is complete.
    void WriteAll();

private:
    void Emit(const std::uint8_t* data, std::size_t n);

    DecodedOutput& sink_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint8_t* pieces_;
};

} // namespace vellumark::archive::inflate_detail
