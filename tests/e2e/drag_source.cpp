// A stand-in for a file manager in the end-to-end tests: a small window at the top left of the
// screen that starts a drag of the files named on its command line when it is pressed. The
// tests press it and move the pointer with xdotool, so a drop reaches the viewer through the
// desktop's real drag and drop protocol.

#include <wx/dnd.h>
#include <wx/wx.h>

class DragSourceApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "drag-source", wxPoint(0, 0), wxSize(120, 120));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(*wxBLACK);
        panel->Bind(wxEVT_LEFT_DOWN, [this, panel](wxMouseEvent&) {
            wxFileDataObject files;
            for (int i = 1; i < argc; ++i) {
                files.AddFile(argv[i]);
            }
            wxDropSource source(files, panel);
            const wxDragResult result = source.DoDragDrop(wxDrag_CopyOnly);
            std::printf("drag result %d\n", static_cast<int>(result));
            std::fflush(stdout);
        });
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(DragSourceApp);
