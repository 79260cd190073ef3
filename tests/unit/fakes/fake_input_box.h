#pragma once

#include "ui/input_box.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::testing {

// Records every box shown and answers from a script; an empty script answers Cancel.
class FakeInputBox : public ui::InputBoxService {
public:
    std::optional<std::string> ShowInputBox(const ui::InputBoxRequest& request) override {
        shown.push_back(request);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<ui::InputBoxRequest> shown;
    // std::nullopt stands for Cancel.
    std::deque<std::optional<std::string>> answers;
};

} // namespace vellumark::testing
