#pragma once

#include <stdexcept>
#include <string>

namespace vellumark::support {

// An input/output failure raised to the caller (opening, reading or writing a file). The message
// says what failed and on which file; the wx layer shows it in an error box.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vellumark::support
