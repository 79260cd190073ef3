#pragma once

#include <string>

namespace vellumark::ui {

// The look of a modal message box: its icon and default title.
enum class MessageKind { Error, Warning, Information, Confirmation };

// The button sets the viewer's boxes use.
enum class MessageButtons { Ok, YesNo, AbortRetry, Abort, OkCancel };

// The button the reader pressed. Closing a box without a button gives Cancel.
enum class MessageAnswer { Ok, Yes, No, Abort, Retry, Cancel };

// A modal message box. The wx layer shows a real dialog; tests use a recording fake.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageKind kind,
                                      MessageButtons buttons) = 0;
};

} // namespace vellumark::ui
