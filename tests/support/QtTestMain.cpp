// The main of the tests that need a Qt application: widgets on Qt's offscreen platform unless the
// environment names another, a cache home of their own that goes with the run, so that nothing
// lands in the user's cache, and the layer's message pump installed.

#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const QTemporaryDir cacheHome;
    if (!cacheHome.isValid())
        return 1;
    setenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::InstallMessagePump();
    return RUN_ALL_TESTS();
}
