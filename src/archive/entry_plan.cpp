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

// A ".." component anywhere would leave the extraction folder; the configuration rule below must
// not rescue such a name by taking its last component.
bool ClimbsOut(std::string_view name) {
    std::size_t begin = 0;
    while (begin <= name.size()) {
        const auto cut =
            std::find_if(name.begin() + static_cast<std::ptrdiff_t>(begin), name.end(), IsSeparator);
        const auto end = static_cast<std::size_t>(cut - name.begin());
        if (name.substr(begin, end - begin) == "..") {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

} // namespace

EntryPlan PlanEntry(std::string_view storedName) {
    if (ClimbsOut(storedName)) {
        return Refused();
    }
    if (support::AsciiUpper(storedName).find("KESTRA.CFG") != std::string::npos) {
        const std::string name = support::FileNamePart(storedName);
        if (name == "..") {
            return Refused(); // "x:.." names the folder above the extraction folder too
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
        components.push_back(relative.substr(begin, cut - begin));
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
