// The cost the protected-page hooks add to every page shown: one backup copy, one rewrite of the
// page's displayable text and one copy back, for a large page and for a page whose password is
// remembered (where one slow-hash verify dominates).

#include "protect/page_format.h"
#include "protect/page_hooks.h"
#include "protect/page_password.h"
#include "support/files.h"
#include "ui/input_box.h"
#include "ui/message_box.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace vellumark;

// The reader in these runs answers Yes and never types anything.
class YesBoxes : public ui::MessageBoxService {
public:
    ui::MessageAnswer ShowMessage(const std::string&, const std::string&, ui::MessageKind,
                                  ui::MessageButtons) override {
        return ui::MessageAnswer::Yes;
    }
};

class NoInput : public ui::InputBoxService {
public:
    std::optional<std::string> ShowInputBox(const ui::InputBoxRequest&) override { return std::nullopt; }
};

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumark-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the benchmark");
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// About one megabyte of HTML in lines of ordinary length.
std::string LargePage() {
    std::string page = "<html><body>\r\n";
    const std::string line =
        "<p>The quick brown fox jumps over the lazy dog, again and again and again.</p>\r\n";
    while (page.size() < (1u << 20)) {
        page += line;
    }
    return page + "</body></html>\r\n";
}

void RunCycles(benchmark::State& state, const std::string& storedPage, bool rememberPassword) {
    BenchFolder folder;
    const std::string page = folder.Path() + "/page.htm";
    const std::string store = protect::PagePasswordStorePath(folder.Path() + "/config");
    support::WriteFileBytes(page, storedPage);
    YesBoxes boxes;
    NoInput inputs;
    if (rememberPassword) {
        // Typed once and saved, as a reader would; the cycles below then only verify.
        class Typing : public ui::InputBoxService {
        public:
            std::optional<std::string> ShowInputBox(const ui::InputBoxRequest&) override {
                return "opensesame";
            }
        } typing;
        protect::PagePasswordChecker(boxes, typing, store).CheckPagePassword("opensesame", "bench");
    }
    protect::PageNavigationHooks hooks(boxes, inputs, folder.Path(), folder.Path(), store);
    for (auto _ : state) {
        hooks.BeforeNavigate(page);
        hooks.LoadEnded(page);
    }
    hooks.DeleteBackups();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(storedPage.size()));
}

void BM_HooksCyclePlainPage1MB(benchmark::State& state) {
    RunCycles(state, LargePage(), false);
}
BENCHMARK(BM_HooksCyclePlainPage1MB)->Unit(benchmark::kMillisecond);

void BM_HooksCycleEncryptedPage1MB(benchmark::State& state) {
    RunCycles(state, protect::EncryptPageBytes(LargePage()), false);
}
BENCHMARK(BM_HooksCycleEncryptedPage1MB)->Unit(benchmark::kMillisecond);

void BM_HooksCycleRememberedPassword(benchmark::State& state) {
    const std::string page = "<html>\r\n<!-- PASSWORD=\"opensesame\" PAGE=\"bench\" -->\r\n<p>inside</p>\r\n";
    RunCycles(state, page, true);
}
BENCHMARK(BM_HooksCycleRememberedPassword)->Unit(benchmark::kMillisecond);

void BM_VerifyPagePassword(benchmark::State& state) {
    const std::string hash = protect::HashPagePassword("opensesame");
    for (auto _ : state) {
        benchmark::DoNotOptimize(protect::VerifyPagePassword(hash, "opensesame"));
    }
}
BENCHMARK(BM_VerifyPagePassword)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
