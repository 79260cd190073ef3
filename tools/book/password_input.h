#pragma once

#include <cstdio>
#include <string>

namespace vellumark::book {

// The viewer password from the first line of a file (its line end removed), so that it never
// stands on a command line. Raises ToolError naming the file when it cannot be read.
std::string ReadPasswordFile(const std::string& path);

// The viewer password from standard input: typed at a prompt on `prompt` with echo off when stdin
// is a terminal, otherwise its first line. Raises ToolError when nothing can be read.
std::string ReadPasswordFromInput(std::FILE* prompt);

} // namespace vellumark::book
