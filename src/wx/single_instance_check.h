#pragma once

#include "app/viewer_state.h"

namespace vellumark::wx {

// Runs while the main window is being set up, before FormCreate: when another viewer already
// runs, hands this viewer's file over to it and returns true (this viewer then shows nothing and
// ends). The first viewer starts listening for later ones here.
bool HandOverToRunningViewer(app::ViewerState& state);

} // namespace vellumark::wx
