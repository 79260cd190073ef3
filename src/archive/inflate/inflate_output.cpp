/*
 * Sends decoded bytes to the sink in whole 32 KB pieces and slides the last 32 KB down to the
 * buffer's front, so back-references still reach them. WriteAll sends the remainder once the entry
 * is complete.
 */
#include "archive/inflate/inflate_output.h"

#include <cstring>

namespace vellumark::archive::inflate_detail {

OutputWindow::OutputWindow(DecodedOutput& sink)
    : sink_(sink), buffer_(new std::uint8_t[kHistory + kPieceCount * kPiece + kOverflow]) {
    pieces_ = buffer_.get() + kHistory;
    next = pieces_;
    oldest = pieces_;
}

void OutputWindow::Emit(const std::uint8_t* data, std::size_t n) {
    if (n == 0) {
        return;
    }
    try {
        sink_.Write(data, n);
    } catch (const DecodingStopped&) {
        throw;
    } catch (const std::exception& e) {
        throw OutputRefused(e.what());
    }
}

void OutputWindow::WriteWholePieces() {
    const std::size_t decoded = static_cast<std::size_t>(next - pieces_);
    const std::size_t whole = decoded / kPiece * kPiece;
    if (whole == 0) {
        return;
    }
    Emit(pieces_, whole);
    // Keep the last 32 KB written as history, followed by the piece still being filled.
    const std::size_t partial = decoded - whole;
    // Here `whole` is at least kPiece, so the source never starts before the buffer. With four
    // full pieces and 100 spilled bytes, `whole` is 131072, and 32768 + 100 bytes move to the
    // front.
    std::memmove(buffer_.get(), pieces_ + whole - kHistory, kHistory + partial);
    next = pieces_ + partial;
    oldest = buffer_.get();
}

void OutputWindow::WriteAll() {
    WriteWholePieces();
    Emit(pieces_, static_cast<std::size_t>(next - pieces_));
    next = pieces_;
}

} // namespace vellumark::archive::inflate_detail
