#pragma once

#include <string>

namespace vellumark::browser_control {

// Where an address the page view is asked to go to is opened.
enum class LinkDestination {
    // The view itself: the book's pages, the web, the view's own pages and inline documents.
    Viewer,
    // The desktop's handler for the address's scheme (a mail program for mailto:, a dialler for
    // tel:, ...); the view cannot show such an address and would only show an error page.
    Desktop,
};

// file:, http:, https:, about: and data: addresses stay in the viewer, and so do blob: and
// javascript: ones, which only mean something inside the page that made them. Any other
// well-formed scheme (letters first, then letters, digits, '+', '-', '.'; any letter case) goes
// to the desktop. An address without a well-formed scheme stays with the view, which reports it
// as it does any address it cannot load.
LinkDestination DestinationOf(const std::string& uri);

} // namespace vellumark::browser_control
