#pragma once

#include "ui/dialogs.h"

#include <functional>

class wxWindow;

namespace vellumark::wx {

// The Bookmarks and History windows: a modal dialog with a two-column list (title, address) and
// its buttons. It only shows the rows and reports what the reader did with them.
class PageListDialogs : public ui::PageListService {
public:
    explicit PageListDialogs(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    ui::PageListAnswer ShowPageList(ui::PageListKind kind, const std::vector<ui::PageRow>& rows) override;

private:
    std::function<wxWindow*()> parent_;
};

} // namespace vellumark::wx
