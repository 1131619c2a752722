#pragma once
// CPhValueGraph: a presentation whose positions are equally spaced values of a quantity rather
// than times: position p stands for origin + p x step, in units of 1000^weight of the quantity.
// Histograms and harmonic spectra are built as value graphs.
//
// The presentation flags carry the coordinate's kind as a scale's flags word does
// (PH_VGRAPH_POWERFACTOR, PH_VGRAPH_LC, PH_VGRAPH_PRECISE in PhSignalAxes.h).
//
// Archive (schema 0): the presentation record, then origin f32, step f32 and weight i32,
// little-endian. `ar >> pValueGraph` reads only a CPhValueGraph or a class derived from it.
//
// A step of 0 or one that is not finite is invalid: such a graph has no axis labels, grid lines
// or manual zoom.

#include "kernel/model/PhPresentation.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ph {

// The four values of the manual zoom dialog: the chosen span and the bounds it is held within.
struct ValZoomValues {
    float from = 0.0f;
    float to = 0.0f;
    float smallest = 0.0f;
    float largest = 0.0f;
};

// Runs the manual zoom dialog on the values; true when it ended with "Execute" (values updated).
using ValZoomDialog = std::function<bool(ValZoomValues&)>;
// The dialog that GetZoomInterval runs: CPhValZoomDlg (PhValZoomDlg.h), which the dialogs install
// when the windowed kernel is loaded. Without one the manual zoom chooses nothing.
void InstallValZoomDialog(ValZoomDialog dialog);

} // namespace ph

class CPhEventSignal;

class CPhValueGraph : public CPhPresentation {
    DECLARE_SERIAL(CPhValueGraph)
public:
    CPhValueGraph();

    // The table export's coordinate columns (PhTableExport.cpp).
    int GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                        int mode) const override;
    void PutDbCoordFields(CDbFile* table, DWORD position) const override;

    // Builders of the value graph's kinds: the occurrence histogram of chosen values
    // (ph::CreateAsHisto, PhHistogram.h) and the harmonic spectrum of a waveform window with its
    // THD (ph::CreateAsFourier, ph::GetFourierThd, PhFourier.h; ph::ShowFourierThd, PhThdDlg.h).
    int CreateAsHisto(const CPhPresentation& source, int count, const int* indexes, float width,
                      int cut);
    int CreateAsFourier(const CPhEventSignal* signal, DWORD start, int n, int periods);
    int GetFourierThd(std::vector<float>& thd) const;
    void ShowFourierThd();

    void Serialize(CArchive& ar) override;
    // The presentation's copy, then step and weight; the origin moves with a visible-part copy
    // so that position 0 keeps its value.
    void Create(const CPhPresentation* source, int whole) override;
    // Width of "33.33" in graph font 0 plus 7.
    int GetCoordSize(CDC* dc) override;
    void PaintCoord(CDC* dc, const RECT* strip) override;
    void PaintCoordRaster(CDC* dc, const RECT* plot) override;
    // The coordinate of (index + fraction) with its SI prefix and unit; power factors as their
    // cos phi, L/C marked by the sign.
    void GetCoordStr(CString& text, const PHCURPOS& position) const override;
    void GetMaxCoordStr(CString& text) const override;
    // Runs the manual zoom dialog over the whole graph; 1 when *first and *last now hold the
    // chosen positions and they are not the whole axis.
    int GetZoomInterval(DWORD* first, DWORD* last) override;

    // The coordinate of a position (no check against the count).
    float GetPosValue(double position) const;

    float m_fOrigin = 0.0f;
    float m_fStep = 1.0f;
    // Prefix index -6 .. 4 of the coordinate's quantity.
    int32_t m_nWeight = 0;
};
