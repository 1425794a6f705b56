// gtest main shared by the core tests. Widget tests provide their own main with a QApplication
// (see tests/app/QtTestMain.cpp).
#include <gtest/gtest.h>

#include "platform/core/Console.h"

int main(int argc, char** argv)
{
    platform::initConsole();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
