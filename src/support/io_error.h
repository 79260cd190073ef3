#pragma once

#include <stdexcept>
#include <string>

namespace vellumark::support {

// An input/output failure raised to the caller (opening, reading or writing a file). The message
// says what failed and on which file; the wx layer shows it in an error box.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // `error` is the errno value behind the failure, for callers that word their own message.
    IoError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}

    // The errno value behind the failure; 0 when there was none.
    int Error() const { return error_; }

private:
    int error_ = 0;
};

} // namespace vellumark::support
