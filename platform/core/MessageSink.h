#pragma once
// Where message boxes go. The application installs a QMessageBox-backed sink; tests install a
// recording one; with none installed, messages are written to standard error.
#include <string>

namespace platform {

enum class MessageKind {
    Information,  // "Information", information icon
    Warning,      // "WARNING", warning icon
    Error,        // "ERROR", error icon
    Framework,    // the framework's fixed-text boxes (application title, exclamation icon)
    Question,     // a yes/no question; show() returns kYes or kNo
    // A yes/no question whose default button is No: Return and Escape answer No, so that a key
    // pressed out of habit keeps what the question is about. show() returns kYes or kNo.
    QuestionDefaultNo,
    YesNoCancel,  // a yes/no/cancel question; show() returns kYes, kNo or kCancel
    OkCancel      // an OK/Cancel question with the warning icon; show() returns kOk or kCancel
};

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows one box and returns the button pressed (kOk, kYes, kNo or kCancel).
    virtual int show(MessageKind kind, const std::string& title, const std::string& text) = 0;
};

// The sink in force; never null (falls back to the stderr sink).
MessageSink& messageSink();
// Installs a sink (not owned); nullptr restores the stderr sink. Returns the previous one.
MessageSink* setMessageSink(MessageSink* sink);

// Title of the framework's fixed-text boxes.
const char* applicationTitle();

}  // namespace platform
