#include "book_plan.h"

#include "app/builtin_assets.h"
#include "archive/local_header.h"
#include "config_keys.h"
#include "file_io.h"
#include "first_page_order.h"
#include "page_protection.h"
#include "protect/scrambler.h"
#include "support/paths.h"
#include "support/profile_reader.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"
#include "tool_error.h"
#include "zip_writer.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::book {

namespace {

// The viewer's reader trims blanks and control bytes around a value and cuts it at a line end, so
// the scrambled password must hold none of those where they would be lost.
ConfigSetting PasswordSetting(const std::string& password) {
    if (password.empty()) {
        throw UsageError("--password must not be empty", "build");
    }
    const std::string stored = protect::ScrambleValue(password);
    const bool controlInside = std::any_of(stored.begin(), stored.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127;
    });
    const auto edge = [](char c) { return c == ' ' || c == '"' || c == '\''; };
    if (controlInside || edge(stored.front()) || edge(stored.back())) {
        throw UsageError("--password holds characters that cannot be stored in KESTRA.CFG; "
                         "use printable ASCII characters",
                         "build");
    }
    return {"Security", "Password", stored};
}

// Names that the viewer extracts to the root under their last component (any name holding the
// configuration file's name, in any letter case).
bool ExtractedToRoot(const std::string& name) {
    return support::AsciiUpper(name).find(ConfigFileName) != std::string::npos;
}

// The viewer ignores what it does not know and reads a wrong kind of value as something else; the
// author's own file is only warned about, since it may be shared with other tools.
void CheckFolderConfig(const std::string& text, const std::string& name, BookPlan& plan) {
    for (const auto& setting : ListConfigKeys(text)) {
        if (const auto unknown = UnknownKeyProblem(setting.section, setting.key)) {
            plan.warnings.push_back(name + ": " + *unknown + "; the viewer ignores it");
        } else if (const auto wrong =
                       ValueProblem(*FindConfigKey(setting.section, setting.key), setting.value)) {
            plan.warnings.push_back(name + ": " + *wrong);
        }
    }
}

void LoadConfig(const PlanRequest& request, SourceTree& tree, BookPlan& plan, PlannedEntry& config) {
    std::vector<ConfigSetting> settings = request.settings;
    if (request.password) {
        settings.push_back(PasswordSetting(*request.password));
    }
    if (request.firstPage) {
        settings.push_back({"HTML", "First", *request.firstPage});
    }
    if (tree.rootConfig >= 0) {
        config.item = tree.items[static_cast<std::size_t>(tree.rootConfig)];
        tree.items.erase(tree.items.begin() + tree.rootConfig);
        tree.rootConfig = -1;
        if (config.item.name != ConfigFileName) {
            plan.warnings.push_back("stored " + config.item.name + " as " + ConfigFileName +
                                    ", the name the viewer reads");
        }
        ReadWholeFile(config.item.diskPath, config.configText);
        CheckFolderConfig(config.configText, config.item.name, plan);
    } else if (!settings.empty()) {
        config.item.diskPath = "";
        config.item.modified = 0;
        config.item.mode = 0644;
    } else {
        return;
    }
    config.isConfig = true;
    config.item.name = ConfigFileName;
    config.item.isFolder = false;
    config.configText = ApplyConfigSettings(config.configText, settings);
    config.item.size = config.configText.size();
}

// Stores the intended first page last among the entries First matches.
void OrderFirstPage(const PlanRequest& request, BookPlan& plan) {
    const auto choice =
        ChooseIntendedFirstPage(ExtractedPaths(plan.entries), plan.firstValue, request.firstPage);
    if (!choice) {
        if (request.firstPage) {
            throw ToolError("--first " + *request.firstPage + ": no such file in " + request.sourceFolder);
        }
        if (plan.firstValue.empty()) {
            throw ToolError("[HTML] First is empty, so the viewer would find no first page; name it with "
                            "--first PATH");
        }
        throw ToolError("[HTML] First '" + plan.firstValue + "' matches no file in " + request.sourceFolder +
                        "; name the first page with --first PATH");
    }
    plan.firstPageMatches = choice->matches;
    const auto page = plan.entries.begin() + static_cast<long>(choice->page);
    std::rotate(page, page + 1, plan.entries.end());
}

// The viewer shows the book's logo only from the folder of the page it opens first (matching the
// name in any letter case); a logo file elsewhere in the book is passed over for the built-in one.
void CheckLogoPlace(const std::vector<std::string>& paths, const std::string& logoName, BookPlan& plan) {
    const std::string firstFolder =
        plan.firstPage.substr(0, plan.firstPage.size() - support::FileNamePart(plan.firstPage).size());
    const std::string wanted = support::AsciiLower(logoName);
    std::string elsewhere;
    for (const auto& path : paths) {
        if (support::AsciiLower(support::FileNamePart(path)) != wanted) {
            continue;
        }
        if (support::AsciiLower(path) == support::AsciiLower(firstFolder) + wanted) {
            return;
        }
        elsewhere = path;
    }
    if (!elsewhere.empty()) {
        plan.warnings.push_back("the logo " + elsewhere + " is not shown: the viewer looks for " + logoName +
                                " in the folder of the first page " + plan.firstPage +
                                " and shows its built-in logo instead");
    }
}

} // namespace

std::vector<std::string> ExtractedPaths(const std::vector<PlannedEntry>& entries) {
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const auto& entry : entries) {
        const bool toRoot = !entry.item.isFolder && ExtractedToRoot(entry.item.name);
        paths.push_back(toRoot ? support::FileNamePart(entry.item.name) : entry.item.name);
    }
    return paths;
}

// A path inside the source folder as the tool names entries: no leading "./" or '/'.
std::string EntryNameOf(std::string path) {
    while (path.rfind("./", 0) == 0 || path.rfind('/', 0) == 0) {
        path.erase(0, path[0] == '/' ? 1 : 2);
    }
    return path;
}

BookPlan PlanBook(const PlanRequest& request) {
    BookPlan plan;
    struct stat existing {};
    const bool bookExists = ::stat(request.bookPath.c_str(), &existing) == 0;
    if (bookExists && S_ISDIR(existing.st_mode)) {
        throw ToolError("cannot write " + request.bookPath + ": Is a directory");
    }
    // The new book replaces the old one by renaming, which a read-only file would not stop; its
    // mode is honoured as a write would honour it.
    if (bookExists && ::access(request.bookPath.c_str(), W_OK) != 0) {
        throw ToolError("cannot write " + request.bookPath + ": " + ErrnoText(errno));
    }
    SourceTree tree = bookExists ? ReadSourceTree(request.sourceFolder, request.excludeGlobs, existing.st_dev,
                                                  existing.st_ino)
                                 : ReadSourceTree(request.sourceFolder, request.excludeGlobs);
    plan.warnings = tree.warnings;
    for (std::size_t g = 0; g < tree.excludeUsed.size(); ++g) {
        if (!tree.excludeUsed[g]) {
            plan.warnings.push_back("--exclude '" + request.excludeGlobs[g] + "' matched nothing");
        }
    }

    PlannedEntry config;
    LoadConfig(request, tree, plan, config);

    std::vector<bool> globUsed(request.encryptGlobs.size(), false);
    for (auto& item : tree.items) {
        PlannedEntry entry;
        entry.item = std::move(item);
        if (!entry.item.isFolder) {
            for (std::size_t g = 0; g < request.encryptGlobs.size(); ++g) {
                if (PathMatches(request.encryptGlobs[g], entry.item.name)) {
                    globUsed[g] = true;
                    entry.encrypt = true;
                }
            }
            // Only pages pass through the viewer's decryption; an encrypted picture would be lost.
            if (entry.encrypt && !support::IsPageAddress(entry.item.name)) {
                entry.encrypt = false;
                plan.warnings.push_back("left " + entry.item.name +
                                        " unencrypted: the viewer decrypts only pages (names holding "
                                        ".htm or .txt)");
            }
            if (ExtractedToRoot(entry.item.name) && entry.item.name.find('/') != std::string::npos) {
                plan.warnings.push_back(entry.item.name + " is extracted to the book's root as " +
                                        support::FileNamePart(entry.item.name) +
                                        " (the viewer does so with every name holding " + ConfigFileName +
                                        ")");
            }
        }
        plan.entries.push_back(std::move(entry));
    }
    for (std::size_t g = 0; g < globUsed.size(); ++g) {
        if (!globUsed[g]) {
            plan.warnings.push_back("--encrypt '" + request.encryptGlobs[g] + "' matched no file");
        }
    }

    if (config.isConfig) {
        // Extraction writes every such name at the root, the later over the earlier: the book's own
        // configuration comes after all of them so that it is the one the viewer reads.
        auto at = std::lower_bound(
            plan.entries.begin(), plan.entries.end(), config.item.name,
            [](const PlannedEntry& e, const std::string& name) { return e.item.name < name; });
        for (auto it = plan.entries.begin(); it != plan.entries.end(); ++it) {
            if (!it->item.isFolder && support::FileNamePart(it->item.name) == ConfigFileName && it >= at) {
                at = it + 1;
            }
        }
        plan.firstValue =
            support::ProfileReader::FromText(config.configText).ReadString("HTML", "First", "index.html");
        plan.entries.insert(at, std::move(config));
    } else {
        plan.firstValue = "index.html";
    }

    const auto isFile = [](const PlannedEntry& e) { return !e.item.isFolder; };
    if (std::none_of(plan.entries.begin(), plan.entries.end(), isFile)) {
        throw ToolError("no files to put in the book in " + request.sourceFolder);
    }

    if (plan.entries.size() > ZipWriter::MaxEntries) {
        throw ToolError(request.bookPath + " would hold " + std::to_string(plan.entries.size()) +
                        " entries, more than the ZIP format's limit of 65535");
    }
    for (const auto& entry : plan.entries) {
        if (entry.item.name.size() > archive::kMaxEntryNameLength) {
            throw ToolError(entry.item.name +
                            " is too long a name for the viewer, which reads names of up to " +
                            std::to_string(archive::kMaxEntryNameLength) + " bytes");
        }
        if (entry.item.size > ZipWriter::MaxOffset) {
            throw ToolError(entry.item.diskPath + " is larger than the ZIP format's limit of 4 GB");
        }
        plan.inputBytes += entry.item.size;
    }

    OrderFirstPage(request, plan);
    // The viewer finds the archive by its first header, which must be a deflated file's. The
    // intended first page stays last among First's matches: it is moved to the front only when it
    // is the book's one file.
    const auto firstFile = std::find_if(plan.entries.begin(), plan.entries.end(), isFile);
    std::rotate(plan.entries.begin(), firstFile, firstFile + 1);
    const auto paths = ExtractedPaths(plan.entries);
    plan.firstPage = paths[*PageTheViewerOpens(paths, plan.firstValue)];
    const auto stored = std::find_if(plan.entries.begin(), plan.entries.end(),
                                     [](const PlannedEntry& e) { return e.isConfig; });
    const std::string logo = support::TrimSpaces(
        stored == plan.entries.end()
            ? std::string()
            : support::ProfileReader::FromText(stored->configText).ReadString("Logo", "Gif", ""));
    CheckLogoPlace(paths,
                   support::FileNamePart(logo.empty() ? std::string(app::DefaultLogoFileName)
                                                      : support::TextFromWindows(logo)),
                   plan);
    return plan;
}

void LoadEntryContent(const PlannedEntry& entry, std::string& content) {
    if (entry.isConfig) {
        content = entry.configText;
    } else {
        ReadWholeFile(entry.item.diskPath, content);
        if (support::IsPageAddress(entry.item.name)) {
            ProtectedPage page = ProtectPage(entry.item.name, content, entry.encrypt);
            if (page.changed) {
                content = std::move(page.stored);
            }
        }
    }
}

} // namespace vellumark::book
