/*
 * Holds the replaceable dialog service, with Qt's as fallback, and converts font sizes to pixels.
 */
#include "framework/gui/CommonDialog.h"

#include "framework/gui/QtCommonDialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace fw {
namespace {
ICommonDialogs* g_service = nullptr;
} // namespace

LONG ScreenFontHeight(double points) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dpi, 10 points are 13.33 pixels, giving -13.
    return -static_cast<LONG>(std::lround(points * dpi / 72.0));
}

ICommonDialogs* SetCommonDialogs(ICommonDialogs* service) {
    ICommonDialogs* previous = g_service;
    g_service = service;
    return previous;
}

ICommonDialogs& CommonDialogs() {
    // Built on the first call, even when another service is installed.
    static QtCommonDialogs qt;
    return g_service ? *g_service : qt;
}

} // namespace fw
