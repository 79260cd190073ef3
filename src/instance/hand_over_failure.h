#pragma once

#include "instance/hand_over_client.h"

#include <string>

namespace vellumark::instance {

// What a viewer started with `file` tells the reader when the viewer already running did not
// take the file (every outcome but Answered): which file, and why, in words a reader can act on.
std::string HandOverFailureText(SendOutcome outcome, const std::string& file, const std::string& socketPath);

} // namespace vellumark::instance
