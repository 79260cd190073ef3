#pragma once

#include <map>
#include <string>
#include <vector>

namespace vellumark::book {

// One option a subcommand accepts: "--name", optionally also "-x".
struct OptionRule {
    std::string longName;
    char shortName = '\0';
    bool takesValue = false;
    bool repeatable = false;
};

// What a subcommand was given. Options are kept by their long name, values in command-line order.
class ParsedArguments {
public:
    bool Has(const std::string& longName) const { return values_.count(longName) != 0; }
    // The value of a single-valued option, or `fallback` when it was not given.
    std::string Value(const std::string& longName, const std::string& fallback = "") const;
    // Every value of a repeatable option (empty when it was not given).
    const std::vector<std::string>& Values(const std::string& longName) const;
    const std::vector<std::string>& Positionals() const { return positionals_; }

private:
    friend ParsedArguments ParseArguments(const std::vector<std::string>&, const std::vector<OptionRule>&,
                                          const std::string&);
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positionals_;
};

// Accepts "--name VALUE", "--name=VALUE", "-x VALUE", "-xVALUE", and "--" to end the options.
// Options and operands may be mixed. Raises UsageError (naming `command`) for an unknown option, a
// missing value, a value given to a switch, or a single-valued option given twice.
ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                               const std::string& command);

} // namespace vellumark::book
