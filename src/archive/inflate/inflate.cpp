#include "archive/inflate/inflate.h"

#include "archive/inflate/inflate_state.h"

#include <memory>
#include <new>

namespace vellumark::archive {

using inflate_detail::BadData;
using inflate_detail::InflateBlock;
using inflate_detail::InflateState;
using inflate_detail::OutputRefused;

InflateResult InflateEntry(CompressedInput& in, std::uint32_t compressedSize, DecodedOutput& out) {
    std::unique_ptr<InflateState> state;
    try {
        state = std::make_unique<InflateState>(in, compressedSize, out);
        while (!InflateBlock(*state)) {
        }
        state->out.WriteAll();
        return InflateResult::Complete;
    } catch (const OutputRefused&) {
        return InflateResult::OutputError;
    } catch (const DecodingStopped&) {
        return InflateResult::Stopped;
    } catch (const BadData&) {
    } catch (const std::bad_alloc&) {
        // Memory for the buffers or a table ran out: the entry cannot be decoded.
    }
    if (state) {
        // What was decoded before the damage still leaves in whole pieces, as it would have had
        // the pieces been written one at a time.
        try {
            state->out.WriteWholePieces();
        } catch (const OutputRefused&) {
            return InflateResult::OutputError;
        }
    }
    return InflateResult::DataError;
}

} // namespace vellumark::archive
