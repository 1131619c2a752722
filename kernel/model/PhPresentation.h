#pragma once
// CPhPresentation: everything one graph window shows of a record: the values, the value axes
// (scales) they are drawn on, the panels that group them, one position axis shared by all values,
// its visible part, the shown panels and the zoom state. The subclasses (time graph, value graph,
// telegram and event signals) decide how the position axis is labelled, gridded and printed
// through the virtual coordinate operations.
//
// The presentation owns its three lists, every element in them and the zoom-mark list.
//
// Archive record (schema 0), little-endian; subclasses append their own fields:
//    0  4  presentation flags          56  4  first visible position
//    4 16  coordinate name             60  4  last visible position
//   20 16  coordinate symbol           64  4  shown panel count (0 .. 4)
//   36 16  coordinate unit             68 16  shown panel indexes i32[4]
//   52  4  position count              84  4  zoom mode
// then by reference the value, scale and panel lists (CObArray of CPhValue / CPhScale / CPhPanel,
// or null) and, only in zoom mode 2, the zoom-mark list (CDWordArray, or null).

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/model/PhScalePaint.h"
#include "kernel/model/PhValue.h"

#include <cstdint>
#include <span>

class CArchive;
class CDC;
class CDWordArray;
class CObArray;
class CPhPanel;
class CPhPrintHeader;
class CDbFile;
class CPhScale;
class IPhPrintLine;

// Display flags (not stored; set by each class's constructor). PH_DISPLAY_SIGNALSCHEME (0x4,
// PhScalePaint.h): painted with the signal colour scheme.
inline constexpr DWORD PH_DISPLAY_SIGNAL = 0x1;   // laid out as a signal, else as a graph
inline constexpr DWORD PH_DISPLAY_TELEGRAM = 0x2; // the telegram presentation

// Zoom modes.
inline constexpr DWORD PH_ZOOM_NONE = 0;
inline constexpr DWORD PH_ZOOM_INTERVAL = 1; // zoomed to a free interval
inline constexpr DWORD PH_ZOOM_MARKS = 2;    // paged by the zoom marks

// Item kinds of GetObjectStatus (what the view has hit).
inline constexpr int PH_OBJ_SCALE = 2;
inline constexpr int PH_OBJ_PANEL = 3;
inline constexpr int PH_OBJ_ROW = 5;
inline constexpr int PH_OBJ_VALUE = 6;

class CPhPresentation : public CObject {
    DECLARE_SERIAL(CPhPresentation)
public:
    static constexpr int kCoordTextSize = 16;
    static constexpr int kMaxShownPanels = 4;
    static constexpr unsigned kRecordSize = 88; // before the lists
    // A PrintPozn line holds at most this many characters.
    static constexpr int kMaxPoznLine = 255;

    CPhPresentation();
    ~CPhPresentation() override;

    // --- Construction and memory
    // Three new empty lists (values, scales, panels); lists already there are emptied first.
    void AllocEmpty();
    // The value list sized to `values`, each slot a new CPhValue with a block of
    // CPhValue::AllocMem(samples, ...); count = samples, last visible = samples - 1 (0 without
    // samples). 1, or 0 at the first value whose block cannot be had (later slots stay null).
    int AllocMem(int values, DWORD samples, DWORD changes, DWORD headerBytes, DWORD reserve1,
                 DWORD reserve2);
    // CPhValue::ReAllocMem on every value in order; 0 at the first failure, else 1.
    int ReAllocMem(DWORD samples, DWORD changes);
    // Opens the object file (never creates it) under a lock for writing and lets every value
    // rewrite its comment in place; nothing when the file cannot be opened.
    void SaveCmtsToDisk(const char* path) const;
    // The same in a file the caller holds; file errors come as CFileException.
    void SaveCmtsToDisk(CFile& file) const;
    // Whether every value's comment that lies in a file lies within [from, to).
    bool CmtsLieWithin(uint64_t from, uint64_t to) const;
    void Serialize(CArchive& ar) override;

    // --- Items. Add* take ownership and create the list when it is missing; they return the
    // index. Get* give null for an index outside the list (or without a list).
    int AddValue(CPhValue* value);
    int AddScale(CPhScale* scale);
    int AddPanel(CPhPanel* panel);
    int GetValueCount() const;
    int GetScaleCount() const;
    int GetPanelCount() const;
    CPhValue* GetValue(int index) const;
    CPhScale* GetScale(int index) const;
    CPhPanel* GetPanel(int index) const;
    // The scale a value is drawn on; null for -1 or any index outside the scale list.
    CPhScale* GetValueScale(const CPhValue* value) const;
    // The zoom marks (empty without a list).
    std::span<const DWORD> GetZoomMarks() const;
    // Replaces the mark list by these marks.
    void SetZoomMarks(std::span<const DWORD> marks);
    // Deletes the mark list.
    void ClearZoomMarks();
    // The shown panel indexes in force (the first m_nShownPanels, at most 4).
    std::span<const int32_t> GetShownPanels() const;

    // --- Printing of extra header lines through the owning view (nothing without one)
    void SetTab(int index, int column);
    void PrintText(const char* text, int indent);
    // A multi-line comment: lines cut at characters 1 .. 31 (a run of them is one separator),
    // each at most kMaxPoznLine characters, each printed by PrintText.
    void PrintPozn(const char* text, int indent);

    // --- Selection and visibility
    void UnselectAll();
    void SelectValue(int index, int on);
    void SelectScale(int index, int on);
    void SelectPanel(int index, int on);
    void SelectRow(int row, int on);
    void SelectScalesViaValue();
    void SelectPanelsViaValue();
    void ShowScalesViaValue();
    void ShowSelectedItems(int show);
    // Flags of the item hit: PH_OBJ_SCALE, PH_OBJ_PANEL, PH_OBJ_VALUE by index; PH_OBJ_ROW the AND
    // over the shown panels' values of that row (all bits without one); other kinds 0.
    DWORD GetObjectStatus(int kind, int index) const;

    // --- Ranges and defaults
    // Makes a stored span and zoom state hold, as the views, the printing and the export rely
    // on: last visible <= count - 1 (0 without positions); first > last shows the whole axis in
    // mode 0; mode 2 needs at least two marks rising strictly from 0 below the count, else it is
    // mode 1, as is any mode above 2.
    void NormaliseSpan();
    void SetAutoRange(int on);
    void SetBipolar(int on);
    void AutoSizeScales();
    // The position of the greatest sum (sum != 0) or maximum of the taking-part values in the
    // visible part; 1 with *position set, 0 (untouched) when no value takes part.
    int GetSumMax(DWORD* position, int sum) const;

    // --- Virtual operations, in slot order after CObject's
    // An independent copy of the source: whole (whole != 0) or of its visible part.
    virtual void Create(const CPhPresentation* source, int whole);
    // Appends a later record's presentation behind this one; 1 when appended, 0 when nothing
    // changed. The base appends nothing.
    virtual int AddOther(CPhPresentation* other);
    // The record's data block moved by `distance` bytes inside the object file.
    virtual void MovedOnDisk(int64_t distance);
    // Fills the presentation from a previous-generation graph or signal (PhPresentationUpgrade).
    virtual void Upgrade(CObject* old, DWORD param);
    // Converts a plug-in's per-value header area during Upgrade; the base does nothing.
    virtual void UpgradeStruct(void* newHeader, void* oldHeader);
    // Default pen widths and colours from the value classes.
    virtual void SetImplicite();
    // Height of the coordinate strip below the plot on that device; 0 in the base.
    virtual int GetCoordSize(CDC* dc);
    // The coordinate axis into `strip` (after the values); nothing in the base.
    virtual void PaintCoord(CDC* dc, const RECT* strip);
    // The plot's frame and the coordinate grid (before the values); nothing in the base.
    virtual void PaintCoordRaster(CDC* dc, const RECT* plot);
    // The coordinate of a cursor position as text; the base writes index + fraction, "%.2f".
    virtual void GetCoordStr(CString& text, const PHCURPOS& position) const;
    // The widest text GetCoordStr can give ("99999.99" in the base).
    virtual void GetMaxCoordStr(CString& text) const;
    // Additional marks over the finished graph; nothing in the base.
    virtual void PaintAddit(CDC* dc, const RECT* graph, const RECT* plot);
    // The manual zoom: non-zero when *first and *last now hold a chosen narrower span.
    virtual int GetZoomInterval(DWORD* first, DWORD* last);
    // The print-header kind for a signal layout or zoom mode 0; 0 in the base.
    virtual int GetPrintTitleExtra();
    // Extra header lines of a printed page (page from 0); nothing in the base.
    virtual void PrintHeader(CDC* dc, int page);
    // Names and time range of a print header; nothing in the base.
    virtual void OnAssignHeader(CPhPrintHeader* header, int kind);
    // Table export (PhTableExport.h): the coordinate columns' names and field types in a mode,
    // how many (0 in the base); and the coordinate fields of a position in the current record.
    virtual int GetDbFieldNames(std::span<CString> names, std::span<CString> types, int mode) const;
    virtual void PutDbCoordFields(CDbFile* table, DWORD position) const;

    // --- Data
    DWORD m_dwFlags = 0;
    DWORD m_dwDispFlags = 0;
    char m_szCoordName[kCoordTextSize] = {};
    char m_szCoordSymbol[kCoordTextSize] = {};
    char m_szCoordUnit[kCoordTextSize] = {};
    // Owned; null until allocated. Elements are CPhValue, CPhScale and CPhPanel.
    CObArray* m_pValues = nullptr;
    CObArray* m_pScales = nullptr;
    CObArray* m_pPanels = nullptr;
    DWORD m_dwCount = 0;
    DWORD m_dwFirst = 0;
    DWORD m_dwLast = 0;
    int32_t m_nShownPanels = 0;
    int32_t m_nShownIdx[kMaxShownPanels] = {};
    DWORD m_dwZoomMode = PH_ZOOM_NONE;
    // Owned; ascending positions beginning the pages of zoom mode 2, the first 0.
    CDWordArray* m_pZoomMarks = nullptr;
    // Set by the view just before it asks for print-header lines; not owned, stored or copied.
    IPhPrintLine* m_pView = nullptr;

protected:
    // Sets one of the coordinate texts, cut to its field.
    static void SetCoordText(char (&field)[kCoordTextSize], const char* text);
    // Deletes the lists, their elements and the marks.
    void FreeAll();

private:
    void StoreRecord(CArchive& ar) const;
    void LoadRecord(CArchive& ar);
    // After loading: element classes, indexes and the visible span checked (see the .cpp).
    void CheckLoaded() const;
};
