// Start-up of the workbench.
#include <QApplication>
#include <QLabel>
#include <QString>

#include "platform/core/Console.h"
#include "platform/core/Text.h"

int main(int argc, char** argv)
{
    platform::initConsole();
    QApplication app(argc, argv);
    platform::useClassicNumericLocale();
    QLabel label(QStringLiteral("Quillmor"));
    label.resize(640, 480);
    label.show();
    return app.exec();
}
