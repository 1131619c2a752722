#pragma once
// CKvtTgraph: the time graph of a KVT record. CreateViaInfo builds its scales, values and
// panels from the record's layout when the record is received; the reception then fills the
// samples. It prints the record's header block and names the print-header kind of the daily
// profiles.
//
// Scales in this order: voltage, one current scale per outlet (one without), power factor,
// frequency, temperature, power, then on QDB and QDC with harmonics THD, harmonics, spectrum.
// Values in channel order: voltages, per outlet currents, power factors and powers (with their
// totals and the second power set), frequencies, temperatures, the contact, then THD and
// harmonic values.

#include "kernel/model/PhTimeGraph.h"
#include "plugins/kvt/model/KvtRow.h"

class CKvtDoc;
struct KvtRangeSettings;

// Panels hold at most four values; a group of more goes on in further panels of the same name.
inline constexpr int KVT_PANEL_VALUES = 4;

class CKvtTgraph : public CPhTimeGraph {
    DECLARE_SERIAL(CKvtTgraph)
public:
    CKvtTgraph() = default;

    // Builds the graph for info.samples + 1 positions, the device's ranges on its scales. Fills
    // into the layout what the graph decides: the current scales (KVTINFO 16 and 20), the
    // voltage factor, the current factors and the channels of THD and harmonics. Throws
    // CMemoryException when the samples cannot be had.
    void CreateViaInfo(kvt::RecordLayout& layout, const KvtRangeSettings& ranges);
    // The device's ranges back on the voltage, frequency and temperature scales.
    void SetScalesImplicite(const KvtRangeSettings& ranges);

    // 7 for a record of kind 1, 8 for kind 2, else 0.
    int GetPrintTitleExtra() override;
    // The header block: object, names, serial number, begin (and the cut-out's), configuration
    // and sampling mode.
    void PrintHeader(CDC* dc, int page) override;
    // The time graph's header, then the document's.
    void OnAssignHeader(CPhPrintHeader* header, int kind) override;

    // Whether the visible part is less than the whole record.
    bool ShowsCutout() const;

    // The record that owns the graph; not stored.
    CKvtDoc* m_pDoc = nullptr;
};
