#include "single_instance_check.h"

namespace vellumark::wx {

bool HandOverToRunningViewer(app::ViewerState&) {
    // Every viewer runs as the first one until the hand-over between viewers is wired in here.
    return false;
}

} // namespace vellumark::wx
