// One visit of a large encrypted page through the protected-page hooks, as the viewer makes it:
// the backup copy, the decryption into the page file and the copy back. Not a Google Benchmark
// program: it is run once per size by bench/large_page.sh under /usr/bin/time, which reports the
// peak memory from outside the process.
//
//   large_page_bench MEGABYTES [FOLDER]
//
// Prints the size, the time the page took to become readable and the time of the whole visit.

#include "protect/page_format.h"
#include "protect/page_hooks.h"
#include "protect/page_password.h"
#include "support/files.h"
#include "ui/input_box.h"
#include "ui/message_box.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace vellumark;

class OkBoxes : public ui::MessageBoxService {
public:
    ui::MessageAnswer ShowMessage(const std::string& text, const std::string&, ui::MessageKind,
                                  ui::MessageButtons) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return ui::MessageAnswer::Ok;
    }
};

class NoInput : public ui::InputBoxService {
public:
    std::optional<std::string> ShowInputBox(const ui::InputBoxRequest&) override { return std::nullopt; }
};

// Writes an encrypted page of about `megabytes` MB, one megabyte of lines at a time, so the program
// itself never holds the page.
void WriteEncryptedPage(const std::string& path, std::size_t megabytes) {
    std::string plainMegabyte;
    const std::string line =
        "<p>The quick brown fox jumps over the lazy dog, again and again and again.</p>\r\n";
    while (plainMegabyte.size() + line.size() <= (std::size_t{1} << 20)) {
        plainMegabyte += line;
    }
    // Encrypted once; every further megabyte is the same lines without the marker line.
    const std::string encrypted = protect::EncryptPageBytes(plainMegabyte);
    const std::string body = encrypted.substr(encrypted.find("\r\n") + 2);
    support::FileWriter writer(path);
    writer.Write(encrypted);
    for (std::size_t i = 1; i < megabytes; ++i) {
        writer.Write(body);
    }
    writer.Close();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s MEGABYTES [FOLDER]\n", argv[0]);
        return 2;
    }
    const auto megabytes = static_cast<std::size_t>(std::atoi(argv[1]));
    std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    folder += "/vellumark-large-page-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string page = folder + "/page.htm";
    int status = 0;
    try {
        WriteEncryptedPage(page, megabytes);
        OkBoxes boxes;
        NoInput inputs;
        protect::PageNavigationHooks hooks(boxes, inputs, folder, folder, folder + "/zorvatel.pwf");
        const auto start = std::chrono::steady_clock::now();
        hooks.BeforeNavigate(page);
        const double readable = SecondsSince(start);
        hooks.RestoreAllPending();
        const double visit = SecondsSince(start);
        hooks.DeleteBackups();
        std::printf("page %zu MB: readable after %.2f s, whole visit %.2f s\n", megabytes, readable, visit);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
