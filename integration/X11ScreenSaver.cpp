/*
 * Asks the X server, through its screensaver extension on Qt's X11 display, to suspend or resume
 * the screensaver; a build without the extension just returns false.
 */
#include "integration/X11ScreenSaver.h"

#if defined(KELVO_HAVE_XSS)
#include <QGuiApplication>
#include <X11/extensions/scrnsaver.h>
#endif

bool SuspendX11ScreenSaver([[maybe_unused]] bool on)
{
#if defined(KELVO_HAVE_XSS)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    int event = 0;
    int error = 0;
    // False as well when the program runs without an X display or the server lacks the extension.
    if (!display || !XScreenSaverQueryExtension(display, &event, &error))
        return false;
    XScreenSaverSuspend(display, on ? True : False);
    XFlush(display);
    return true;
#else
    return false;
#endif
}
