/*
 * Gives the waveform plug-ins their common record-window menu and record icon.
 * AddWaveformRecordMenu works on a copy of a fixed outline, adds the graph/signal toggle to it
 * when asked, and passes it on with the titles. DrawWaveRecordIcon puts a curve on the shared
 * record sheet, scaled to the square.
 */
#include "plugins/waveform/WaveformFrame.h"

#include "plugins/timeseries/RecordWindowMenu.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace wf {

namespace {

constexpr ts::RecordMenuTitles kTitles = {
    {"O&bjekt", "&Zobraz", "Nastavení", "&Okna", "&Rada"},
    "&Signál",
};

// Each line gives depth, command number and text. A line with text but no number heads a submenu,
// which takes the depth 1 lines below it; a line with neither is a separator. The order of lines
// therefore decides what belongs where.
constexpr kex::MenuLine kSignalMenu[] = {
    {0, 48085, "&Ukaž"},
    {0, 48086, "&Skryj"},
    {0, 48087, "&Přidej panel"},
    {0, 0, nullptr},
    {0, 0, "&Kurzory"},
    {1, 48105, "&Toleranční meze"},
    {1, 48088, "&Rastr"},
    {1, 48089, "&Kurzor"},
    {1, 48090, "&Paměťový kurzor"},
    {0, 0, "&Lupy"},
    {1, 48091, "&Kurzorová lupa"},
    {1, 48104, "&Definovaná lupa"},
    {1, 48202, "Lupa &+"},
    {1, 48203, "Lupa &-"},
    {1, 48092, "&Automat. měřítko"},
    {0, 0, "&Zobrazení"},
    {1, 48106, "Přesné &zobrazení"},
    {1, 48107, "&Sloupcový graf"},
    {1, 48109, "Číselné &hodnoty"},
    {1, 48151, "&Toleranční pásmo"},
    {1, 48152, "Tolerance &plným pásem"},
    {0, 0, nullptr},
    {0, 48110, "P&oznámky k průběhům"},
    {0, 48001, "Pozná&mka k měření"},
    {0, 0, nullptr},
    {0, 57607, "&Tisk"},
    {0, 57609, "&Náhled před tiskem"},
    {0, 0, nullptr},
    {0, 48014, "Zpráva o měření"},
    {0, 0, nullptr},
    {0, 48009, "Výpočet &harmonických"},
    {0, 48010, "K&oeficienty THD"},
    {0, 0, nullptr},
    {0, 48196, "E&xport do DBF"},
    {0, 48003, "Dle standardního nastavení"},
};

// The toggle closes the display submenu.
constexpr kex::MenuLine kGraphSignalToggle[] = {
    {1, 0, nullptr},
    {1, 48166, "Přepnout graf/signál"},
};
// The toggle goes in behind this item, so the number must remain that of the display submenu's
// last line.
constexpr UINT kLastDisplayItem = 48152;

} // namespace

void AddWaveformRecordMenu(fw::ResourceModule& module, unsigned id, bool graphSignalToggle) {
    std::vector<kex::MenuLine> lines(std::begin(kSignalMenu), std::end(kSignalMenu));
    if (graphSignalToggle) {
        const auto last = std::find_if(lines.begin(), lines.end(), [](const kex::MenuLine& line) {
            return line.id == kLastDisplayItem;
        });
        // Inserting at last + 1 would step past the end if the item were not found; the toggle
        // then goes to the end of the menu.
        lines.insert(last == lines.end() ? last : last + 1, std::begin(kGraphSignalToggle),
                     std::end(kGraphSignalToggle));
    }
    ts::AddRecordWindowMenu(module, id, kTitles, lines);
}

void DrawWaveRecordIcon(QPainter& painter, const QRect& square, const ts::IconLook& look) {
    const QRectF area = ts::DrawRecordSheet(painter, square);
    const qreal u = ts::IconUnit(square);
    // A sine that swells after the trigger.
    QPainterPath wave;
    constexpr int kSteps = 32;
    // The 33 points run from t = 0 to 1, which makes three full periods of the sine.
    for (int i = 0; i <= kSteps; ++i) {
        const qreal t = static_cast<qreal>(i) / kSteps;
        // Points up to 11 (t = 0.34) have the small swing, those from 12 (t = 0.375) the full one.
        // The full swing is 0.45 of the height to either side, so the curve stays inside the
        // sheet.
        const qreal swell = t < 0.35 ? 0.35 : 1.0;
        const qreal y =
            area.center().y() - swell * 0.45 * area.height() * std::sin(t * 6 * std::numbers::pi);
        const QPointF p(area.left() + t * area.width(), y);
        if (i == 0)
            wave.moveTo(p);
        else
            wave.lineTo(p);
    }
    painter.setPen(QPen(look.colour, 1.2 * u));
    // Without this, drawPath would fill the curve with whatever brush the painter still has.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
}

} // namespace wf
