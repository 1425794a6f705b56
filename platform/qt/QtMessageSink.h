#pragma once
// Message boxes as QMessageBox, owned by the window boxOwner chooses (the active window unless the
// main frame chooses another).
#include "platform/core/MessageSink.h"

namespace platform {

class QtMessageSink final : public MessageSink {
public:
    // Information, Warning, Error and Framework boxes have one OK button and return kOk;
    // a Question has Yes and No and returns kYes or kNo (Yes is the default, a QuestionDefaultNo's
    // default is No; Escape answers No).
    int show(MessageKind kind, const std::string& title, const std::string& text) override;
};

}  // namespace platform
