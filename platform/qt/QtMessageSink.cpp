/*
 * Maps each MessageKind to a modal QMessageBox with its icon, buttons, default button and Escape
 * button, and turns the button pressed into kYes, kNo, kOk or kCancel.
 */
#include "platform/qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/qt/DocView.h"

namespace platform {

int QtMessageSink::show(MessageKind kind, const std::string& title, const std::string& text)
{
    // Only the last box uses the icon chosen here; the YesNoCancel and OkCancel boxes set the
    // Warning icon themselves.
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case MessageKind::Information:
            icon = QMessageBox::Information;
            break;
        case MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
        case MessageKind::Framework:
        case MessageKind::OkCancel:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::Question:
        case MessageKind::QuestionDefaultNo:
        case MessageKind::YesNoCancel:
            icon = QMessageBox::Question;
            break;
    }
    if (kind == MessageKind::YesNoCancel) {
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, boxOwner());
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        const int pressed = box.exec();
        // Escape, or any way of closing the box that is neither Yes nor No, answers kCancel.
        return pressed == QMessageBox::Yes ? kYes : pressed == QMessageBox::No ? kNo : kCancel;
    }
    if (kind == MessageKind::OkCancel) {
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok | QMessageBox::Cancel, boxOwner());
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        // Anything but OK, Escape included, answers kCancel.
        return box.exec() == QMessageBox::Ok ? kOk : kCancel;
    }
    const bool question = kind == MessageKind::Question || kind == MessageKind::QuestionDefaultNo;
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text),
                    question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, boxOwner());
    // Information, Warning, Error and Framework boxes default to OK; a Question defaults to Yes
    // and a QuestionDefaultNo to No.
    box.setDefaultButton(!question                                 ? QMessageBox::Ok
                         : kind == MessageKind::QuestionDefaultNo ? QMessageBox::No
                                                                   : QMessageBox::Yes);
    if (question)
        box.setEscapeButton(QMessageBox::No);
    const int pressed = box.exec();
    if (question)
        return pressed == QMessageBox::Yes ? kYes : kNo;
    // A box with one button returns kOk however it was closed.
    return kOk;
}

}  // namespace platform
