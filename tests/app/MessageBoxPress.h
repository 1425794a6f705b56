#pragma once
// Answers a real message box as the user would: the box shown while a piece of the test runs is
// found from inside its own event loop and answered with a key or a click on one of its buttons.
#include <functional>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qmtest {

enum class BoxPress { Return, Escape, Yes, No };

// What the box showed; empty text when no box came.
struct SeenBox {
    std::string text;
    QMessageBox::StandardButtons buttons;
    bool noIsDefault = false;
};

// Runs `body`; the first message box it shows is answered with `press`, after `whenShown` (if
// any) has looked at what stands while the box is up.
inline SeenBox answerBoxDuring(BoxPress press, const std::function<void()>& body,
                               const std::function<void()>& whenShown = {})
{
    SeenBox seen;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        seen.text = box->text().toStdString();
        seen.buttons = box->standardButtons();
        seen.noIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No);
        if (whenShown)
            whenShown();
        switch (press) {
            case BoxPress::Return:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case BoxPress::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case BoxPress::Yes:
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                break;
            case BoxPress::No:
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
                break;
        }
    });
    answer.start();
    body();
    return seen;
}

}  // namespace qmtest
