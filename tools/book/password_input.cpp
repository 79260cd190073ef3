/*
 * Reads the viewer password from one of two sources: the first line of a file, or standard input.
 * When standard input is a terminal, a prompt is shown and echo stays off while the line is typed.
 * Both paths end the password at its first carriage return or line feed. EchoOff puts the saved
 * terminal settings back when ReadPasswordFromInput leaves the scope in which it read the line.
 */
#include "password_input.h"

#include "file_io.h"
#include "support/fd_io.h"
#include "tool_error.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace vellumark::book {

namespace {

// With no CR or LF in the text, find_first_of gives npos and substr keeps the whole text; an empty
// file gives an empty password.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Reads stdin up to its first line end (or its end), byte by byte so that nothing past the line is
// taken from a terminal.
bool ReadLineFromStdin(std::string& line) {
    line.clear();
    char c = 0;
    bool any = false;
    for (;;) {
        const ssize_t got = support::ReadSome(STDIN_FILENO, &c, 1);
        // This is the end of input or a failed read. A last line without a line end still counts;
        // false comes only when no byte arrived at all.
        if (got <= 0) {
            return any;
        }
        any = true;
        if (c == '\n' || c == '\r') {
            return true;
        }
        line += c;
    }
}

// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            // ECHONL still echoes the newline, so output after Enter starts below the prompt.
            quiet.c_lflag |= ECHONL;
            // active_ is set only when the change took effect, so the destructor never rewrites
            // settings it did not change.
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::string ReadPasswordFile(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return FirstLine(text);
}

std::string ReadPasswordFromInput(std::FILE* prompt) {
    std::string line;
    if (::isatty(STDIN_FILENO) != 0) {
        std::fputs("Viewer password: ", prompt);
        std::fflush(prompt);
        const EchoOff quiet;
        if (!ReadLineFromStdin(line)) {
            throw ToolError("no password typed");
        }
        return line;
    }
    if (!ReadLineFromStdin(line)) {
        throw ToolError("no password on standard input");
    }
    return line;
}

} // namespace vellumark::book
