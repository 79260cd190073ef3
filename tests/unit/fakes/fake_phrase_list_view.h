#pragma once

#include "ui/phrase_list_view.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::testing {

// The window of the list of pages holding a phrase: holds what the logic set.
class FakePhraseListView : public ui::PhraseListView {
public:
    void ShowWithPhraseFocused() override { ++shown; }
    ui::ScreenArea MainWindowArea() const override { return mainWindow; }
    ui::ScreenArea WorkArea() const override { return workArea; }
    ui::ScreenArea WindowArea() const override { return window; }
    void MoveTo(int left, int top) override {
        window.left = left;
        window.top = top;
        ++moves;
    }
    std::string PhraseText() const override { return phrase; }
    void ClearRows() override {
        rows.clear();
        selected.reset();
        ++clears;
    }
    void InsertRows(const std::vector<std::pair<std::size_t, ui::PhraseListEntry>>& placed) override {
        for (const auto& [index, entry] : placed) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(index), entry);
        }
        ++inserts;
    }
    void SelectRow(std::size_t index) override { selected = index; }
    void SetCountText(const std::string& text) override { count = text; }
    void SetStopEnabled(bool enabled) override { stopEnabled = enabled; }

    std::string phrase;
    std::vector<ui::PhraseListEntry> rows;
    int inserts = 0; // calls of InsertRows
    std::optional<std::size_t> selected;
    std::string count;
    bool stopEnabled = false;
    int shown = 0;
    int clears = 0;
    int moves = 0;
    ui::ScreenArea mainWindow{188, 147, 772, 546};
    ui::ScreenArea workArea{0, 0, 1280, 1024};
    ui::ScreenArea window{0, 0, 520, 420};
};

// The interface thread, played by the test's own thread: tasks posted from anywhere wait until
// the test runs them. With `holdPosters`, a thread that posts waits inside Post() until the test
// releases it, so a test can act while that thread is known to be mid-way.
class FakeInterfaceThread : public ui::InterfaceThread {
public:
    explicit FakeInterfaceThread(bool holdPosters = false) : holding_(holdPosters) {}

    void Post(std::function<void()> task) override {
        std::unique_lock lock(mutex_);
        tasks_.push_back(std::move(task));
        posted_.notify_all();
        released_.wait(lock, [this] { return !holding_; });
    }

    // A task for later waits until the test ends the pause (RunPause); a later one replaces it.
    void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
        pause = delay;
        afterPause_ = std::move(task);
    }
    // The pause ends: its task runs. false: none was waiting.
    bool RunPause() {
        if (!afterPause_) {
            return false;
        }
        std::exchange(afterPause_, {})();
        return true;
    }
    std::chrono::milliseconds pause{0};

    // Lets every held poster go on, and those to come.
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }

    // Runs the posted tasks, waiting for more, until `done` holds; false after a few seconds
    // without it.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
                    return false;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }

    // Runs every task posted so far.
    void RunPosted() {
        for (;;) {
            std::function<void()> task;
            {
                const std::lock_guard lock(mutex_);
                if (tasks_.empty()) {
                    return;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable released_;
    bool holding_;
    std::deque<std::function<void()>> tasks_;
    std::function<void()> afterPause_;
};

} // namespace vellumark::testing
