#pragma once
// File, folder and colour dialogs as Qt's own (non-native) dialogs.
#include <QColor>
#include <QString>

#include "platform/core/DialogBackend.h"

namespace platform {

class QtDialogBackend final : public DialogBackend {
public:
    std::optional<std::string> getFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
};

// "Description (*.a *.b)" as QFileDialog reads it; a description that already ends with its
// patterns in parentheses is kept as it is.
QString qtNameFilter(const FileFilter& filter);
// Colours in 0x00BBGGRR order.
QColor colorFromColorRef(std::uint32_t colorRef);
std::uint32_t colorRefFromColor(const QColor& color);

}  // namespace platform
