#include "platform/mfc/WinApp.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // The desktop entry that describes the program, so that the desktop matches its window to it
    // (Wayland asks for it by name; X11 matches the window class the entry names).
    QGuiApplication::setDesktopFileName(QStringLiteral(VORANDEL_APP_ID));
    return AfxWinMain(argc, argv);
}
