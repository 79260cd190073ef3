#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace vellumark::browser_control {

// The documents the view shows right now, in its main frame and in every frame, by address. The
// view announces a jump to a fragment inside a frame's document like a navigation, and tells
// nothing of which frame it is in; knowing every shown document tells such a jump from a load.
class ShownDocuments {
public:
    // A new main document was committed: whatever was shown before is gone.
    void MainDocumentCommitted();
    // A document (main or frame) was parsed or brought back from the history cache / went away.
    // The same address may be shown in several frames at once.
    void DocumentShown(const std::string& uri);
    void DocumentGone(const std::string& uri);

    // True when moving to `targetUri` only scrolls a document already shown in some frame: the
    // target carries a fragment and is otherwise the address of that document.
    bool IsJumpWithinAShownDocument(const std::string& targetUri) const;

    // How many documents the view shows: one for a page without frames, one more for each frame.
    std::size_t Count() const;

private:
    std::map<std::string, unsigned> shown_; // addresses without fragment, with how many frames show them
};

} // namespace vellumark::browser_control
