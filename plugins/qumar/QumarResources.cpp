#include "plugins/qumar/QumarResources.h"

#include "framework/gui/IconResources.h"
#include "plugins/qumar/QumarDevice.h"
#include "plugins/timeseries/PluginIcons.h"
#include "plugins/waveform/WaveformFrame.h"

namespace {

const ts::IconLook kLook = {QColor(0x70, 0x30, 0xA0), "Q"};

} // namespace

void AddQumarResources(fw::ResourceModule& module) {
    wf::AddWaveformRecordMenu(module, IDR_QUMAR_RECORD, /*graphSignalToggle=*/false);
    fw::AddIconDrawing(module, IDR_QUMAR_RECORD,
                       [](QPainter& p, const QRect& r) { wf::DrawWaveRecordIcon(p, r, kLook); });
    fw::AddIconDrawing(module, IDI_QUMAR_RECORD,
                       [](QPainter& p, const QRect& r) { wf::DrawWaveRecordIcon(p, r, kLook); });
    fw::AddIconDrawing(module, IDI_QUMAR_DEVICE,
                       [](QPainter& p, const QRect& r) { ts::DrawDeviceIcon(p, r, kLook); });
}
