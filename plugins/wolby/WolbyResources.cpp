#include "plugins/wolby/WolbyResources.h"

#include "framework/gui/IconResources.h"
#include "plugins/timeseries/PluginIcons.h"
#include "plugins/waveform/WaveformFrame.h"
#include "plugins/wolby/WolbyDevice.h"

namespace {

const ts::IconLook kLook = {QColor(0x10, 0x80, 0x80), "W"};

} // namespace

void AddWolbyResources(fw::ResourceModule& module) {
    wf::AddWaveformRecordMenu(module, IDR_WOLBY_RECORD, /*graphSignalToggle=*/true);
    fw::AddIconDrawing(module, IDR_WOLBY_RECORD,
                       [](QPainter& p, const QRect& r) { wf::DrawWaveRecordIcon(p, r, kLook); });
    fw::AddIconDrawing(module, IDI_WOLBY_RECORD,
                       [](QPainter& p, const QRect& r) { wf::DrawWaveRecordIcon(p, r, kLook); });
    fw::AddIconDrawing(module, IDI_WOLBY_DEVICE,
                       [](QPainter& p, const QRect& r) { ts::DrawDeviceIcon(p, r, kLook); });
}
