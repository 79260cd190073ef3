/*
 * Turns a send outcome into the sentence a second viewer shows when the running viewer did not
 * take its file, naming the file and giving one reason per outcome. Answered gives an empty
 * string, since there is nothing to report.
 */
#include "instance/hand_over_failure.h"

namespace vellumark::instance {

std::string HandOverFailureText(SendOutcome outcome, const std::string& file, const std::string& socketPath) {
    std::string reason;
    switch (outcome) {
    case SendOutcome::NoListener:
        reason = "it does not take files (nothing listens at " + socketPath + ").";
        break;
    case SendOutcome::QueueFull:
        reason = "it is too busy to take another file.";
        break;
    case SendOutcome::NoAnswer:
        reason = "it did not answer in time, or it ended before it showed the file.";
        break;
    case SendOutcome::Held:
        reason = "a dialog of it stayed open. Close that dialog and open the file again.";
        break;
    case SendOutcome::Answered:
        return {};
    }
    return "The file " + file + " could not be handed to the viewer that is already running: " + reason;
}

} // namespace vellumark::instance
