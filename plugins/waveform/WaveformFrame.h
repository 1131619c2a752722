#pragma once
// What the waveform plug-ins share beyond the time-series frame: their record window's menu and
// the icon of a waveform record.

#include "plugins/timeseries/PluginIcons.h"

class QPainter;
class QRect;

namespace fw {
class ResourceModule;
}

namespace wf {

// The record window's menu under the waveform titles ("O&bjekt", "&Signál", "&Zobraz",
// "Nastavení", "&Okna", "&Rada"); the signal menu's display submenu ends with the graph/signal
// toggle 48166 when asked.
void AddWaveformRecordMenu(fw::ResourceModule& module, unsigned id, bool graphSignalToggle);

// A record sheet with a triggered waveform.
void DrawWaveRecordIcon(QPainter& painter, const QRect& square, const ts::IconLook& look);

} // namespace wf
