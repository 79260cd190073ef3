#pragma once

#include "handler_guard.h"
#include "placed_window.h"
#include "ui/search_dialog_view.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <memory>

namespace vellumark::search {
class TForm2;
}

namespace vellumark::wx {

// The search dialog's window: the phrase box, the find button, Close and the status line. It
// is made once, hidden, and kept, so the phrase and the position survive between showings.
class SearchDialogWindow : public ui::SearchDialogView {
public:
    SearchDialogWindow(wxWindow* parent, HandlerGuard& guard);

    void Attach(search::TForm2& form) { form_ = &form; }

    std::string PhraseText() const override;
    void SetFindButtonCaption(const std::string& caption) override;
    void SetStatusText(const std::string& text) override;
    int ScreenWidth() const override;
    int DialogWidth() const override;
    void MoveTo(int left, int top) override;
    void ShowModal() override;
    void CloseDialog() override;

private:
    void Forward(void (search::TForm2::*handler)());
    void KeepDesignedSize();

    HandlerGuard& guard_;
    wxDialog* dialog_;
    wxTextCtrl* phrase_;
    wxButton* find_;
    wxStaticText* status_;
    search::TForm2* form_ = nullptr;
    std::unique_ptr<PlacedWindow> placed_;
    std::chrono::steady_clock::time_point shownAt_;
};

} // namespace vellumark::wx
