#pragma once

#include <string>

namespace vellumark::app {

// The about box's text: its lines joined by carriage returns, restored from their stored form.
std::string AboutText();

} // namespace vellumark::app
