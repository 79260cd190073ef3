/*
 * Shows a modal list of bookmark or history rows and reports what the reader did with it.
 * PageListDialogs::ShowPageList builds a PageListDialog over the caller's rows, runs it modally
 * and returns its answer: the row to go to, plus the rows removed along the way. Each list item
 * carries its row's index in the caller's vector as item data. Answers therefore name the caller's
 * rows even after removals have shifted positions in the list.
 */
#include "page_list_dialog.h"

#include "termination_signals.h"
#include "text_convert.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace vellumark::wx {
namespace {

class PageListDialog : public wxDialog {
public:
    PageListDialog(wxWindow* parent, ui::PageListKind kind, const std::vector<ui::PageRow>& rows)
        : wxDialog(parent, wxID_ANY, kind == ui::PageListKind::Bookmarks ? "Bookmarks" : "History",
                   wxDefaultPosition, wxSize(560, 380), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        list_ =
            new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
        list_->AppendColumn("Title", wxLIST_FORMAT_LEFT, 260);
        list_->AppendColumn("Page", wxLIST_FORMAT_LEFT, 260);
        // Items go in in the caller's order, and each item's data is set to its row index.
        // GoToSelected and RemoveSelected report that index, never the list position.
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // A page without a title of its own is known by its address.
            const std::string& title = rows[row].title.empty() ? rows[row].address : rows[row].title;
            const long at = list_->InsertItem(static_cast<long>(row), ToWx(title));
            list_->SetItem(at, 1, ToWx(rows[row].address));
            list_->SetItemData(at, static_cast<long>(row));
        }
        column->Add(list_, 1, wxEXPAND | wxALL, 8);
        if (rows.empty()) {
            column->Add(new wxStaticText(this, wxID_ANY,
                                         kind == ui::PageListKind::Bookmarks
                                             ? "No bookmarks yet: Add Bookmark (Ctrl+D) marks the page shown."
                                             : "No pages visited yet."),
                        0, wxLEFT | wxRIGHT, 8);
        }
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        open_ = new wxButton(this, wxID_OK, "&Go to");
        buttons->Add(open_, 0, wxRIGHT, 8);
        // Only bookmarks can be removed. For History, remove_ stays null, and UpdateButtons checks
        // for that.
        if (kind == ui::PageListKind::Bookmarks) {
            remove_ = new wxButton(this, wxID_ANY, "&Remove");
            buttons->Add(remove_, 0, wxRIGHT, 8);
            remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
            // Delete removes the selected bookmark, as in the desktop's other lists.
            list_->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
                if (event.GetKeyCode() == WXK_DELETE) {
                    RemoveSelected();
                } else {
                    // Other keys go on to the list, so the arrow keys still move the selection.
                    event.Skip();
                }
            });
        }
        buttons->AddStretchSpacer();
        buttons->Add(new wxButton(this, wxID_CANCEL, "&Close"));
        column->Add(buttons, 0, wxEXPAND | wxALL, 8);
        SetSizer(column);
        SetEscapeId(wxID_CANCEL);
        open_->SetDefault();
        open_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { GoToSelected(); });
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { GoToSelected(); });
        list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
        list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
        // The first row starts selected, so Enter or Go to acts at once. With no rows, the
        // UpdateButtons call below starts both buttons disabled.
        if (list_->GetItemCount() > 0) {
            list_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        list_->SetFocus();
        UpdateButtons();
        CentreOnParent();
    }

    // Moves the answer out, so only the first call returns the reader's choices.
    ui::PageListAnswer TakeAnswer() { return std::move(answer_); }

private:
    // Returns the index of the first selected item, or -1 when none is selected; with single
    // selection it is the only one.
    long Selected() const { return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    void UpdateButtons() {
        const bool any = Selected() >= 0;
        open_->Enable(any);
        if (remove_ != nullptr) {
            remove_->Enable(any);
        }
    }

    void GoToSelected() {
        const long item = Selected();
        if (item < 0) {
            return;
        }
        // The item data, not the list position, is the index into the caller's rows.
        answer_.chosen = static_cast<std::size_t>(list_->GetItemData(item));
        EndModal(wxID_OK);
    }

    void RemoveSelected() {
        const long item = Selected();
        if (item < 0) {
            return;
        }
        // Example: rows 0, 1 and 2 are shown. Removing the top item records 0, and the top item
        // then holds row 1, so removing the top item again records 1.
        answer_.removed.push_back(static_cast<std::size_t>(list_->GetItemData(item)));
        list_->DeleteItem(item);
        // The row below takes its place, so the reader can remove several in a row.
        if (list_->GetItemCount() > 0) {
            // Deleting the last of three items (position 2) leaves two, so the selection moves to
            // position 1, the new last row.
            const long next = std::min<long>(item, list_->GetItemCount() - 1);
            list_->SetItemState(next, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        UpdateButtons();
        list_->SetFocus();
    }

    wxListCtrl* list_ = nullptr;
    wxButton* open_ = nullptr;
    wxButton* remove_ = nullptr;
    ui::PageListAnswer answer_;
};

} // namespace

ui::PageListAnswer PageListDialogs::ShowPageList(ui::PageListKind kind,
                                                 const std::vector<ui::PageRow>& rows) {
    if (TerminationSignals::Received() != 0) {
        return {}; // the viewer is ending: as if the reader closed the window
    }
    // An empty parent_ gives the dialog no parent window.
    PageListDialog dialog(parent_ ? parent_() : nullptr, kind, rows);
    // The modal result is not read here: the answer already holds whatever Go to or Remove
    // recorded.
    dialog.ShowModal();
    // Rows removed count even when the window was closed afterwards.
    return dialog.TakeAnswer();
}

} // namespace vellumark::wx
