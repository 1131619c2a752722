#include "app/ProgramResources.h"

#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr const char* kModuleName = "Kexal32";

// A recorder's screen with a time curve: the main frame's icon.
void DrawMainIcon(QPainter& painter, const QRect& square) {
    const QRectF r = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal u = r.width() / 16.0;
    painter.setPen(QPen(QColor(0x20, 0x30, 0x60), u));
    painter.setBrush(QColor(0xF0, 0xF4, 0xFF));
    painter.drawRoundedRect(r.adjusted(u, 2 * u, -u, -2 * u), 2 * u, 2 * u);
    QPainterPath curve;
    curve.moveTo(r.left() + 3 * u, r.top() + 10 * u);
    curve.cubicTo(r.left() + 6 * u, r.top() + 2 * u, r.left() + 8 * u, r.top() + 14 * u,
                  r.left() + 13 * u, r.top() + 6 * u);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1.5 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

} // namespace

void RegisterProgramResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kModuleName, fw::ModuleRole::Program);
    module.AddStrings({
        {kIdrMainFrame, "Kexal32"},
        {kIdsAppTitle, "Kexal32"},
    });
    fw::AddIconDrawing(module, kIdrMainFrame, DrawMainIcon);
}

void UnregisterProgramResources() {
    fw::UnregisterResourceModule(kModuleName);
}

CString ProgramName() {
    CString name;
    if (!fw::LoadResString(kIdrMainFrame, name)) name = "Kexal32";
    return name;
}

CString ProgramTitle() {
    CString title;
    if (!fw::LoadResString(kIdsAppTitle, title)) title = "Kexal32";
    return title;
}
