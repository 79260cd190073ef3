#include "book_file.h"
#include "command_line.h"
#include "commands.h"
#include "tool_error.h"

#include <cstdio>

namespace vellumark::book {

namespace {

constexpr const char* ListHelp = R"(Usage: vellumark-book list BOOK

Lists the entries of the archive in BOOK as the viewer's extraction meets them,
walking the same local headers in the same order: uncompressed size,
compressed size, method and name. Entries the viewer would not write are
marked. BOOK may be any file the viewer's signature search finds an archive in,
also a plain ZIP archive whose first entry is a deflated file.

Options:
  -h, --help   show this help
)";

std::string MethodName(std::uint16_t method) {
    switch (method) {
    case 0:
        return "stored";
    case 8:
        return "deflated";
    default:
        return "method " + std::to_string(method);
    }
}

// What the viewer does to an entry, when it is not simply writing its data.
std::string Remark(const archive::ArchiveEntryInfo& entry) {
    if (!entry.extracted) {
        return "  [refused: not extracted]";
    }
    if (entry.flags & 0x0001) {
        return "  [encrypted ZIP entry: written empty]";
    }
    if (entry.method != 0 && entry.method != 8) {
        return "  [unknown method: written empty]";
    }
    return "";
}

} // namespace

int RunList(const std::vector<std::string>& args) {
    const std::string command = "list";
    const auto parsed = ParseArguments(args, {{"help", 'h', false, false}}, command);
    if (parsed.Has("help")) {
        std::fputs(ListHelp, stdout);
        return ExitOk;
    }
    if (parsed.Positionals().size() != 1) {
        throw UsageError(parsed.Positionals().empty() ? "no BOOK given" : "only one BOOK may be given",
                         command);
    }
    const std::string& book = parsed.Positionals()[0];
    const auto state = OpenBook(book);
    const auto start = archive::LocateAttachedArchive(state, true);
    const auto entries = archive::ListAttachedArchive(state, true);

    std::printf("Archive at byte %lld of %s\n", static_cast<long long>(start), book.c_str());
    std::printf("%12s %12s  %-10s %s\n", "Size", "Packed", "Method", "Name");
    unsigned long long size = 0;
    unsigned long long packed = 0;
    std::size_t refused = 0;
    for (const auto& entry : entries) {
        std::printf("%12lu %12lu  %-10s %s%s\n", static_cast<unsigned long>(entry.uncompressedSize),
                    static_cast<unsigned long>(entry.compressedSize), MethodName(entry.method).c_str(),
                    entry.name.c_str(), Remark(entry).c_str());
        size += entry.uncompressedSize;
        packed += entry.compressedSize;
        refused += entry.extracted ? 0 : 1;
    }
    std::printf("%12llu %12llu  %-10s %zu entries", size, packed, "", entries.size());
    if (refused != 0) {
        std::printf(", %zu refused", refused);
    }
    std::printf("\n");
    return ExitOk;
}

} // namespace vellumark::book
