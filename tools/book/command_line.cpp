#include "command_line.h"

#include "tool_error.h"

#include <algorithm>

namespace vellumark::book {

std::string ParsedArguments::Value(const std::string& longName, const std::string& fallback) const {
    const auto found = values_.find(longName);
    return found == values_.end() || found->second.empty() ? fallback : found->second.back();
}

const std::vector<std::string>& ParsedArguments::Values(const std::string& longName) const {
    static const std::vector<std::string> none;
    const auto found = values_.find(longName);
    return found == values_.end() ? none : found->second;
}

namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
    const auto found = std::find_if(specs.begin(), specs.end(),
                                    [&](const OptionSpec& spec) { return spec.longName == name; });
    return found == specs.end() ? nullptr : &*found;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char name) {
    const auto found = std::find_if(specs.begin(), specs.end(),
                                    [&](const OptionSpec& spec) { return spec.shortName == name; });
    return found == specs.end() ? nullptr : &*found;
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                               const std::string& command) {
    ParsedArguments parsed;
    auto record = [&](const OptionSpec& spec, const std::string& spelled, std::string value) {
        auto& slot = parsed.values_[spec.longName];
        if (!slot.empty() && !spec.repeatable) {
            throw UsageError("option " + spelled + " given more than once", command);
        }
        slot.push_back(std::move(value));
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.positionals_.insert(parsed.positionals_.end(), args.begin() + static_cast<long>(i) + 1,
                                       args.end());
            break;
        }
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const auto equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionSpec* spec = FindLong(specs, name);
            if (spec == nullptr) {
                throw UsageError("unknown option --" + name, command);
            }
            if (!spec->takesValue) {
                if (equals != std::string::npos) {
                    throw UsageError("option --" + name + " takes no value", command);
                }
                record(*spec, arg, "");
            } else if (equals != std::string::npos) {
                record(*spec, "--" + name, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                record(*spec, arg, args[++i]);
            } else {
                throw UsageError("option " + arg + " needs a value", command);
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            const OptionSpec* spec = FindShort(specs, arg[1]);
            const std::string spelled = arg.substr(0, 2);
            if (spec == nullptr) {
                throw UsageError("unknown option " + spelled, command);
            }
            if (!spec->takesValue) {
                if (arg.size() > 2) {
                    throw UsageError("option " + spelled + " takes no value", command);
                }
                record(*spec, spelled, "");
            } else if (arg.size() > 2) {
                record(*spec, spelled, arg.substr(2));
            } else if (i + 1 < args.size()) {
                record(*spec, spelled, args[++i]);
            } else {
                throw UsageError("option " + spelled + " needs a value", command);
            }
            continue;
        }
        parsed.positionals_.push_back(arg);
    }
    return parsed;
}

} // namespace vellumark::book
