// gtest main for widget tests: a QApplication on the platform chosen by QT_QPA_PLATFORM
// (offscreen for the gui tier).
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/core/Console.h"
#include "platform/core/Text.h"

int main(int argc, char** argv)
{
    platform::initConsole();
    QApplication app(argc, argv);
    platform::useClassicNumericLocale();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
