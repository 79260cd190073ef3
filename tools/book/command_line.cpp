/*
 * Turns a subcommand's argument list into option values and operands, checked against a list of
 * OptionRule. ParseArguments walks the arguments once, matching long spellings with FindLong and
 * short ones with FindShort. It stores each value under the rule's long name through its friend
 * access to ParsedArguments, and Has, Value and Values then read that map. A switch is stored as
 * one empty string, so Has sees it and Value returns "" for it.
 */
#include "command_line.h"

#include "tool_error.h"

#include <algorithm>

namespace vellumark::book {

// Takes the last stored value, so when an option is repeatable the latest occurrence wins; the
// fallback is used only when the name is absent.
std::string ParsedArguments::Value(const std::string& longName, const std::string& fallback) const {
    const auto found = values_.find(longName);
    return found == values_.end() || found->second.empty() ? fallback : found->second.back();
}

// The function-local static gives absent options an empty vector that outlives the call, which the
// by-reference result needs.
const std::vector<std::string>& ParsedArguments::Values(const std::string& longName) const {
    static const std::vector<std::string> none;
    const auto found = values_.find(longName);
    return found == values_.end() ? none : found->second;
}

namespace {

// Linear search; the first rule with that long name wins, and the pointer stays valid only as long
// as `rules` does.
const OptionRule* FindLong(const std::vector<OptionRule>& rules, const std::string& name) {
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&](const OptionRule& rule) { return rule.longName == name; });
    return found == rules.end() ? nullptr : &*found;
}

// Compares only the one character after '-'; rules without a short form keep shortName '\0'.
const OptionRule* FindShort(const std::vector<OptionRule>& rules, char name) {
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&](const OptionRule& rule) { return rule.shortName == name; });
    return found == rules.end() ? nullptr : &*found;
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                               const std::string& command) {
    ParsedArguments parsed;
    // Each occurrence is appended under the long name whichever spelling was used, so -C and
    // --directory count as one option for the repeat check; `spelled` only names it in the
    // message.
    auto record = [&](const OptionRule& rule, const std::string& spelled, std::string value) {
        auto& slot = parsed.values_[rule.longName];
        if (!slot.empty() && !rule.repeatable) {
            throw UsageError("option " + spelled + " given more than once", command);
        }
        slot.push_back(std::move(value));
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Everything after "--" is an operand even if it starts with '-'; the "--" itself is not
        // kept.
        if (arg == "--") {
            parsed.positionals_.insert(parsed.positionals_.end(), args.begin() + static_cast<long>(i) + 1,
                                       args.end());
            break;
        }
        // size > 2 keeps a bare "--" out of this branch. For "--directory=out", equals is 11, name
        // is substr(2, 9) = "directory" and the value is "out".
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const auto equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionRule* rule = FindLong(rules, name);
            if (rule == nullptr) {
                throw UsageError("unknown option --" + name, command);
            }
            if (!rule->takesValue) {
                if (equals != std::string::npos) {
                    throw UsageError("option --" + name + " takes no value", command);
                }
                record(*rule, arg, "");
            } else if (equals != std::string::npos) {
                // Names the option as "--name" without its value, so a repeat error does not echo
                // the value.
                record(*rule, "--" + name, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, so "--directory --verify" uses
                // "--verify" as the folder.
                record(*rule, arg, args[++i]);
            } else {
                throw UsageError("option " + arg + " needs a value", command);
            }
            continue;
        }
        // A lone "-" falls through to the operands. Only arg[1] picks the rule and the rest is its
        // value, so "-Cout" gives "out", while a bundle like "-hv" is refused as a value given to
        // a switch.
        if (arg.size() > 1 && arg[0] == '-') {
            const OptionRule* rule = FindShort(rules, arg[1]);
            const std::string spelled = arg.substr(0, 2);
            if (rule == nullptr) {
                throw UsageError("unknown option " + spelled, command);
            }
            if (!rule->takesValue) {
                if (arg.size() > 2) {
                    throw UsageError("option " + spelled + " takes no value", command);
                }
                record(*rule, spelled, "");
            } else if (arg.size() > 2) {
                record(*rule, spelled, arg.substr(2));
            } else if (i + 1 < args.size()) {
                record(*rule, spelled, args[++i]);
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
