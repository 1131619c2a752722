/*
 * Adds the Wolby record window's menu and the library's icons, using the shared waveform parts.
 */
#include "plugins/wolby/WolbyResources.h"

#include "plugins/timeseries/PluginIcons.h"
#include "plugins/waveform/WaveformFrame.h"
#include "plugins/wolby/WolbyDevice.h"

namespace {

const ts::IconLook kLook = {QColor(0x10, 0x80, 0x80), "W"};

} // namespace

void AddWolbyResources(fw::ResourceModule& module) {
    wf::AddWaveformRecordMenu(module, IDR_WOLBY_RECORD, /*graphSignalToggle=*/true);
    // The window icon goes by the menu's number, so both calls must use the same one.
    ts::AddDeviceTypeIcons(module, IDR_WOLBY_RECORD, IDI_WOLBY_RECORD, IDI_WOLBY_DEVICE, kLook,
                           wf::DrawWaveRecordIcon);
}
