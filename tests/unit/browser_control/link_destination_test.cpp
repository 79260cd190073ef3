#include "browser_control/link_destination.h"

#include <gtest/gtest.h>

namespace vellumark::browser_control {
namespace {

TEST(LinkDestinationTest, OnlyOtherWellFormedSchemesLeaveTheViewer) {
    struct Case {
        const char* uri;
        LinkDestination destination;
    };
    constexpr auto viewer = LinkDestination::Viewer;
    constexpr auto desktop = LinkDestination::Desktop;
    const Case cases[] = {
        {"file:///tmp/book/index.html", viewer},
        {"http://example.org/", viewer},
        {"HTTPS://example.org/", viewer}, // schemes in any letter case
        {"about:blank", viewer},
        {"data:text/html,<p>x</p>", viewer},
        {"blob:file:///5b2c", viewer},
        {"javascript:void(0)", viewer},
        {"mailto:reader@example.org", desktop},
        {"MailTo:reader@example.org", desktop},
        {"tel:+441234567", desktop},
        {"irc://irc.example.org/book", desktop},
        {"x-help.v2+local:topic", desktop}, // digits, '+', '-' and '.' after the first letter
        {"fileX:///etc/passwd", desktop},   // not file: itself
        // No well-formed scheme: the view reports what it cannot load.
        {"", viewer},
        {":nothing", viewer},
        {"2tel:123", viewer},
        {"mail to:someone", viewer},
        {"page.html", viewer},
        {"../chapter.html#mailto:x", viewer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(DestinationOf(c.uri), c.destination);
    }
}

} // namespace
} // namespace vellumark::browser_control
