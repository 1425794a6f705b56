// Start-up of the workbench.
#include <QApplication>
#include <QSurfaceFormat>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MoskFal.h"
#include "platform/core/Console.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/qt/ModifierKeys.h"
#include "platform/qt/QtDialogBackend.h"
#include "platform/qt/QtMessageSink.h"
#include "platform/qt/TerminationSignals.h"
#include "support/Allocator.h"

int main(int argc, char** argv)
{
    tuneAllocator();  // before anything large is allocated
    // Qt needs this attribute set before the QApplication object exists, so it comes first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    // OpenGL 2.1 in the compatibility profile, with a 24-bit depth buffer and an 8-bit stencil
    // buffer, becomes the default for every surface made after this call.
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication qapp(argc, argv);
    // This call follows the QApplication constructor, which on Unix sets the locale from the
    // environment.
    platform::useClassicNumericLocale();
    platform::initConsole();
    // Closing the last window does not stop the event loop, so the loop runs until the application
    // itself quits.
    qapp.setQuitOnLastWindowClosed(false);

    // Message boxes and system dialogs.
    platform::QtMessageSink messageSink;
    platform::QtDialogBackend dialogBackend;
    // Both objects live on this stack, and their pointers are cleared at the end before the
    // objects are destroyed.
    platform::setMessageSink(&messageSink);
    platform::setDialogBackend(&dialogBackend);

    std::unique_ptr<platform::Profile> profile = platform::makeUserProfile();
    platform::setProfile(profile.get());
    platform::ModifierKeyTracker modifierKeys;

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);

    // The exit code stays 1 when InitInstance fails, because the value that ExitInstance(1)
    // returns is dropped.
    int exitCode = 1;
    {
        // The inner block destroys the application before the profile, dialog backend and message
        // sink are unregistered.
        CMoskFalApp app;
        // SIGTERM and SIGHUP close the main frame, which runs the normal shut-down.
        platform::installTerminationHandler([&app](int) { app.requestTermination(); });
        if (!app.InitInstance(arguments))
            app.ExitInstance(1);
        else if (app.terminationRequested())
            exitCode = app.ExitInstance(0);  // the signal came during start-up
        else
            exitCode = app.ExitInstance(qapp.exec());
    }
    platform::setProfile(nullptr);
    platform::setDialogBackend(nullptr);
    platform::setMessageSink(nullptr);
    return exitCode;
}
