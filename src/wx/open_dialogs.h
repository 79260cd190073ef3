#pragma once

namespace vellumark::wx {

// Ends every modal dialog and pop-up menu that is open, the toolkit's native ones (message
// boxes, the file chooser, the print dialog) included, as if the reader had cancelled each.
// The code waiting on them goes on with that answer.
void EndOpenDialogs();

// Brings the modal dialog that is open, a native one included, in front of the windows; false
// when none is open.
bool PresentOpenDialog();

} // namespace vellumark::wx
