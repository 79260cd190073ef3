#pragma once

#include <stdexcept>
#include <string>

namespace vellumark::book {

// A failure the user must see: one line on stderr, exit code 1.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line itself is wrong: the message, a pointer to --help, exit code 2.
class UsageError : public std::runtime_error {
public:
    UsageError(const std::string& message, std::string command)
        : std::runtime_error(message), command_(std::move(command)) {}

    // The subcommand whose --help explains the right usage ("" for the tool as a whole).
    const std::string& Command() const { return command_; }

private:
    std::string command_;
};

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

} // namespace vellumark::book
