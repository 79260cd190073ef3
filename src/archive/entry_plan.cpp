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

// The components that name something on disk: "." and empty ones stand for the folder they are in.
std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> components;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const auto cut =
            std::find_if(path.begin() + static_cast<std::ptrdiff_t>(begin), path.end(), IsSeparator);
        const auto end = static_cast<std::size_t>(cut - path.begin());
        const std::string_view component = path.substr(begin, end - begin);
        if (!component.empty() && component != ".") {
            components.emplace_back(component);
        }
        begin = end + 1;
    }
    return components;
}

std::string JoinFolded(const std::vector<std::string>& components) {
    std::string joined;
    for (const auto& component : components) {
        if (!joined.empty()) {
            joined += '/';
        }
        joined += component;
    }
    return support::AsciiLower(joined);
}

} // namespace

std::string DiskKeyOf(std::string_view relativePath) {
    return JoinFolded(SplitComponents(relativePath));
}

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
            plan.diskKey = support::AsciiLower(name);
        }
        return plan;
    }

    const auto first = std::find_if_not(storedName.begin(), storedName.end(), IsSeparator);
    std::string relative(first, storedName.end());
    if (relative.empty()) {
        return {};
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');

    // A name whose last component is "." or empty names a folder: "d/", "d/.".
    const std::string_view last = std::string_view(relative).substr(relative.rfind('/') + 1);
    std::vector<std::string> components = SplitComponents(relative);
    if (components.empty()) {
        return {}; // "./" and the like: the extraction folder itself
    }
    EntryPlan plan;
    plan.diskKey = JoinFolded(components);
    if (last.empty() || last == ".") {
        plan.kind = EntryPlan::Kind::Folder;
        plan.diskKey += '/';
    } else {
        plan.kind = EntryPlan::Kind::File;
        plan.fileName = std::move(components.back());
        components.pop_back();
    }
    plan.folders = std::move(components);
    plan.item = std::move(relative);
    return plan;
}

} // namespace vellumark::archive
