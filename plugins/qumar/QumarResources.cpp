/*
 * Adds the record window's menu and three icons to the given module; the window icon and the menu
 * share the id IDR_QUMAR_RECORD.
 */
#include "plugins/qumar/QumarResources.h"

#include "plugins/qumar/QumarDevice.h"
#include "plugins/timeseries/PluginIcons.h"
#include "plugins/waveform/WaveformFrame.h"

namespace {

const ts::IconLook kLook = {QColor(0x70, 0x30, 0xA0), "Q"};

} // namespace

void AddQumarResources(fw::ResourceModule& module) {
    wf::AddWaveformRecordMenu(module, IDR_QUMAR_RECORD, /*graphSignalToggle=*/false);
    ts::AddDeviceTypeIcons(module, IDR_QUMAR_RECORD, IDI_QUMAR_RECORD, IDI_QUMAR_DEVICE, kLook,
                           wf::DrawWaveRecordIcon);
}
