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
// reach into, then room for a few 32 KB pieces, then a little slack that lets a match copy move
// whole words past its end. Completed pieces leave in one Write; the last 32 KB before the first
// kept byte move down to become the history. Memory stays fixed however long the entry is.
//
//   [ history 32 KB ][ piece ][ piece ][ piece ][ piece ][ slack ]
//   ^ buffer          ^ pieces                            ^ piecesEnd
class OutputWindow {
public:
    static constexpr std::size_t kPiece = 32768;
    static constexpr std::size_t kHistory = 32768;
    static constexpr std::size_t kPieceCount = 4;
    static constexpr std::size_t kLongestMatch = 258;
    // The most one decoding step writes: two literals, then a longest match.
    static constexpr std::size_t kMostPerStep = 2 + kLongestMatch;
    // Word copies may write this far past a match's end.
    static constexpr std::size_t kSlack = 32;

    explicit OutputWindow(DecodedOutput& sink);

    // Where the next decoded byte goes.
    std::uint8_t* next;
    // The entry's first byte while it is still in the buffer, else the oldest history byte: a
    // back-reference may not reach before it (the window starts empty, not with stale bytes).
    const std::uint8_t* oldest;

    std::uint8_t* PiecesEnd() const { return pieces_ + kPieceCount * kPiece; }
    std::size_t Room() const { return static_cast<std::size_t>(PiecesEnd() - next); }

    // Makes room for at least one decoding step, writing the pieces completed so far. `next`
    // never passes PiecesEnd(): every writer checks Room() or stays within kMostPerStep of it.
    void MakeRoom() {
        if (Room() < kMostPerStep) {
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
