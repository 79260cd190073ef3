#include "archive/entry_plan.h"

#include "support/text_helpers.h"

#include <algorithm>

namespace vellumark::archive {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

EntryPlan Refused() {
    EntryPlan plan;
    plan.kind = EntryPlan::Kind::Refused;
    return plan;
}

} // namespace

EntryPlan PlanEntry(std::string_view storedName) {
    if (support::AsciiUpper(storedName).find("KESTRA.CFG") != std::string::npos) {
        const std::string name = support::FileNamePart(storedName);
        if (name == "..") {
            return Refused();
        }
        EntryPlan plan;
        if (!name.empty()) {
            plan.kind = EntryPlan::Kind::File;
            plan.item = name;
            plan.fileName = name;
        }
        return plan;
    }

    const auto first = std::find_if_not(storedName.begin(), storedName.end(), IsSeparator);
    std::string relative(first, storedName.end());
    if (relative.empty()) {
        return {};
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');

    std::vector<std::string> components;
    std::size_t begin = 0;
    while (begin <= relative.size()) {
        const std::size_t cut = std::min(relative.find('/', begin), relative.size());
        std::string component = relative.substr(begin, cut - begin);
        if (component == "..") {
            return Refused();
        }
        components.push_back(std::move(component));
        begin = cut + 1;
    }

    EntryPlan plan;
    plan.item = std::move(relative);
    // The last component is the file's name; it is empty for a folder entry.
    plan.fileName = std::move(components.back());
    components.pop_back();
    std::erase(components, std::string());
    plan.folders = std::move(components);
    plan.kind = plan.fileName.empty() ? EntryPlan::Kind::Folder : EntryPlan::Kind::File;
    return plan;
}

} // namespace vellumark::archive
