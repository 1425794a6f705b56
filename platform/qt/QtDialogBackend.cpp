/*
 * Shows the file, folder and colour dialogs that DialogBackend asks for, always as Qt's non-native
 * dialogs, and converts between the request's plain data and Qt's forms: filters become
 * QFileDialog name-filter strings through qtNameFilter, and colours pass as 0x00BBGGRR integers
 * through colorFromColorRef and colorRefFromColor. Each dialog runs modally, and a cancel comes
 * back as an empty optional.
 */
#include "platform/qt/QtDialogBackend.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include "platform/qt/DocView.h"

namespace platform {
namespace {

// A null owner lets boxOwner pick the parent, as the message boxes do.
QWidget* ownerOrActive(void* owner)
{
    return owner ? static_cast<QWidget*>(owner) : boxOwner();
}

}  // namespace

QString qtNameFilter(const FileFilter& filter)
{
    QStringList patterns;
    for (const std::string& p : filter.patterns)
        patterns << QString::fromStdString(p);
    // For patterns {"*.wav", "*.aif"} the list is "(*.wav *.aif)": a description "Sounds" becomes
    // "Sounds (*.wav *.aif)", while "Sounds (*.wav *.aif)" is returned unchanged, so that the
    // patterns are not shown twice.
    const QString list = QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    const QString description = QString::fromStdString(filter.description).trimmed();
    if (description.endsWith(list))
        return description;
    return description + QLatin1Char(' ') + list;
}

QColor colorFromColorRef(std::uint32_t colorRef)
{
    // Red is the low byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33;
    // colorRefFromColor packs them back the same way and drops the alpha.
    return QColor(static_cast<int>(colorRef & 0xFFu), static_cast<int>((colorRef >> 8) & 0xFFu),
                  static_cast<int>((colorRef >> 16) & 0xFFu));
}

std::uint32_t colorRefFromColor(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

std::optional<std::string> QtDialogBackend::getFile(const FileDialogRequest& request)
{
    QFileDialog dialog(ownerOrActive(request.owner), QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only an open dialog can insist on an existing file; a save dialog accepts any name.
    dialog.setFileMode(!save && request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList filters;
    for (const FileFilter& f : request.filters)
        filters << qtNameFilter(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // A selectedFilter out of range falls back to the first filter.
        const int selected =
            request.selectedFilter >= 0 && request.selectedFilter < filters.size() ? request.selectedFilter : 0;
        dialog.selectNameFilter(filters.at(selected));
    }
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.startFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.startFolder));
    // A wildcard name such as "*.sply" only repeats the filter; Qt would show it as a file name.
    const QString initial = QString::fromStdString(request.initialName);
    if (!initial.isEmpty() && !initial.contains(QLatin1Char('*')) && !initial.contains(QLatin1Char('?')))
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only the first selected file is returned.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front().toStdString();
}

std::optional<std::string> QtDialogBackend::chooseFolder(const std::string& title, const std::string& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(
        boxOwner(), QString::fromStdString(title), QString::fromStdString(startFolder),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Qt returns an empty path when the dialog is cancelled.
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}

std::optional<std::uint32_t> QtDialogBackend::chooseColor(std::uint32_t initial)
{
    const QColor color = QColorDialog::getColor(colorFromColorRef(initial), boxOwner(), QString(),
                                                QColorDialog::DontUseNativeDialog);
    // A cancelled colour dialog returns an invalid colour.
    if (!color.isValid())
        return std::nullopt;
    return colorRefFromColor(color);
}

}  // namespace platform
