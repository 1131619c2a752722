/*
 * Keeps the values, scales, panels and zoom marks of a presentation and supplies the default
 * behaviour that derived presentations override. The lists are created when first needed and
 * released together by FreeAll, so a null list counts as an empty one everywhere. Values refer to
 * their scale by index, and lookups answer null for a bad index, so callers must test the result.
 * Printing passes to the attached view and does nothing without one.
 */
#include "kernel/model/PhPresentation.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPrintLine.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

IMPLEMENT_SERIAL(CPhPresentation, CObject, 0)

namespace {

// The cast is not checked at run time, so each list must hold only objects of its own type.
template <class T> T* ItemAt(const CObArray* list, int index) {
    if (!list || index < 0 || index >= list->GetSize()) return nullptr;
    return static_cast<T*>(list->GetAt(index));
}

// The list is taken by reference so that the one created here is kept in the caller's member.
// Returns the new item's index.
int AddTo(CObArray*& list, CObject* item) {
    if (!list) list = new CObArray;
    return list->Add(item);
}

} // namespace

CPhPresentation::CPhPresentation() {
    SetCoordText(m_szCoordName, "Pos");
    SetCoordText(m_szCoordSymbol, "X");
}

CPhPresentation::~CPhPresentation() {
    FreeAll();
}

void CPhPresentation::SetCoordText(char (&field)[kCoordTextSize], const char* text) {
    // Clearing the whole field first leaves no stale bytes behind the text and guarantees the
    // terminator, since at most size - 1 characters are copied. A null text gives an empty field.
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, sizeof field - 1);
}

void CPhPresentation::FreeAll() {
    fw::OwnedObArrayDelete free;
    free(m_pValues);
    free(m_pScales);
    free(m_pPanels);
    delete m_pZoomMarks;
    // The pointers are cleared so that a further FreeAll, such as the destructor's, deletes
    // nothing twice.
    m_pValues = m_pScales = m_pPanels = nullptr;
    m_pZoomMarks = nullptr;
}

// --- Construction and memory

void CPhPresentation::AllocEmpty() {
    // The old lists must go first, as their pointers are overwritten below.
    FreeAll();
    m_pValues = new CObArray;
    m_pScales = new CObArray;
    m_pPanels = new CObArray;
}

int CPhPresentation::AllocMem(int values, DWORD samples, DWORD changes, DWORD headerBytes,
                              DWORD reserve1, DWORD reserve2) {
    if (!m_pValues) m_pValues = new CObArray;
    // The old values are deleted before the list is resized, while it still points to them.
    fw::DeleteElements(*m_pValues);
    m_pValues->SetSize(std::max(values, 0));
    m_dwCount = samples;
    // Without samples the last position is 0; 0 - 1 would wrap to the largest DWORD.
    m_dwLast = samples ? samples - 1 : 0;
    // Pulls the shown start back into the new range: a first position of 500 with 100 samples
    // becomes 99.
    m_dwFirst = std::min(m_dwFirst, m_dwLast);
    for (int i = 0; i < m_pValues->GetSize(); ++i) {
        auto* value = new (std::nothrow) CPhValue;
        if (!value) return 0;
        // The value goes into the list before its own memory is allocated, so on failure the list
        // still holds it and FreeAll can release it. The slots after it stay unfilled then, and
        // the caller learns of this only by the 0.
        m_pValues->SetAt(i, value);
        if (!value->AllocMem(samples, changes, headerBytes, reserve1, reserve2)) return 0;
    }
    return 1;
}

int CPhPresentation::ReAllocMem(DWORD samples, DWORD changes) {
    for (int i = 0; i < GetValueCount(); ++i) {
        CPhValue* value = GetValue(i);
        // Stops at the first failure; the values before it already have their new size.
        if (!value || !value->ReAllocMem(samples, changes)) return 0;
    }
    return 1;
}

void CPhPresentation::SaveCmtsToDisk(const char* path) const {
    CFile file;
    // A missing path or a file that cannot be opened ends the call silently.
    if (!path || !file.OpenLocked(path, CFile::modeReadWrite)) return;
    try {
        SaveCmtsToDisk(file);
        file.Close();
    } catch (const CFileException&) {
        // The exception stops here, so the caller gets no sign that the comments were not fully
        // written. Abort closes the file without throwing again.
        file.Abort();
    }
}

void CPhPresentation::SaveCmtsToDisk(CFile& file) const {
    for (int i = 0; i < GetValueCount(); ++i) {
        if (const CPhValue* value = GetValue(i)) value->SaveCmtsToDisk(&file);
    }
}

bool CPhPresentation::CmtsLieWithin(uint64_t from, uint64_t to) const {
    for (int i = 0; i < GetValueCount(); ++i) {
        const CPhValue* value = GetValue(i);
        // File position 0 means that the value has no comments stored in a file, so there is
        // nothing to check.
        if (!value || value->GetCmtFilePos() == 0) continue;
        const uint64_t at = value->GetCmtFilePos();
        // The order of the tests matters: `at > to` is excluded before the unsigned `to - at` is
        // formed, which would otherwise wrap. With the range 100 to 200, comments at 180 may take
        // 20 bytes; 21 bytes give false.
        if (at < from || at > to || to - at < value->GetCmtDiskSize()) return false;
    }
    return true;
}

// --- Items

int CPhPresentation::AddValue(CPhValue* value) {
    return AddTo(m_pValues, value);
}
int CPhPresentation::AddScale(CPhScale* scale) {
    return AddTo(m_pScales, scale);
}
int CPhPresentation::AddPanel(CPhPanel* panel) {
    return AddTo(m_pPanels, panel);
}
int CPhPresentation::GetValueCount() const {
    return m_pValues ? m_pValues->GetSize() : 0;
}
int CPhPresentation::GetScaleCount() const {
    return m_pScales ? m_pScales->GetSize() : 0;
}
int CPhPresentation::GetPanelCount() const {
    return m_pPanels ? m_pPanels->GetSize() : 0;
}
CPhValue* CPhPresentation::GetValue(int index) const {
    return ItemAt<CPhValue>(m_pValues, index);
}
CPhScale* CPhPresentation::GetScale(int index) const {
    return ItemAt<CPhScale>(m_pScales, index);
}
CPhPanel* CPhPresentation::GetPanel(int index) const {
    return ItemAt<CPhPanel>(m_pPanels, index);
}

CPhScale* CPhPresentation::GetValueScale(const CPhValue* value) const {
    return value ? GetScale(value->m_nScale) : nullptr;
}

std::span<const DWORD> CPhPresentation::GetZoomMarks() const {
    if (!m_pZoomMarks) return {};
    // The span points into the list and is no longer valid after SetZoomMarks, ClearZoomMarks or
    // FreeAll.
    return {m_pZoomMarks->GetData(), static_cast<size_t>(m_pZoomMarks->GetSize())};
}

void CPhPresentation::SetZoomMarks(std::span<const DWORD> marks) {
    auto* list = new CDWordArray;
    list->SetSize(static_cast<int>(marks.size()));
    std::copy(marks.begin(), marks.end(), list->GetData());
    // The old list is deleted only after the copy, because `marks` may be the span that
    // GetZoomMarks returned for this same object.
    ClearZoomMarks();
    m_pZoomMarks = list;
}

void CPhPresentation::ClearZoomMarks() {
    delete m_pZoomMarks;
    m_pZoomMarks = nullptr;
}

std::span<const int32_t> CPhPresentation::GetShownPanels() const {
    // The count is limited before use: a negative one gives an empty span, and one that is too
    // large ends at kMaxShownPanels.
    const int n = std::clamp(m_nShownPanels, 0, kMaxShownPanels);
    return {m_nShownIdx, static_cast<size_t>(n)};
}

// --- Printing

void CPhPresentation::SetTab(int index, int column) {
    if (m_pView) m_pView->SetTab(index, column);
}

void CPhPresentation::PrintText(const char* text, int indent) {
    if (m_pView) m_pView->PrintText(text, indent);
}

void CPhPresentation::PrintPozn(const char* text, int indent) {
    // Long text is broken into lines of limited length, each printed with the same indent.
    for (const std::string& line : SplitCommentLines(text, kMaxPoznLine))
        PrintText(line.c_str(), indent);
}

// --- Virtual operations: the base's behaviour

int CPhPresentation::AddOther(CPhPresentation* /*other*/) {
    // The base cannot join another presentation and reports 0.
    return 0;
}

void CPhPresentation::MovedOnDisk(int64_t distance) {
    for (int i = 0; i < GetValueCount(); ++i) {
        // The values hold the file positions of their comments, so a record that moves in its file
        // must pass the signed distance on to each of them.
        if (CPhValue* value = GetValue(i)) value->MovedOnDisk(distance);
    }
}

void CPhPresentation::UpgradeStruct(void* /*newHeader*/, void* /*oldHeader*/) {}
int CPhPresentation::GetCoordSize(CDC* /*dc*/) {
    return 0;
}
void CPhPresentation::PaintCoord(CDC* /*dc*/, const RECT* /*strip*/) {}
void CPhPresentation::PaintCoordRaster(CDC* /*dc*/, const RECT* /*plot*/) {}

void CPhPresentation::GetCoordStr(CString& text, const PHCURPOS& position) const {
    // Without a time axis the coordinate is the position itself: position 12 with fraction 0.5
    // gives "12.50".
    text.Format("%.2f", static_cast<double>(position.dwPos) + position.fPart);
}

void CPhPresentation::GetMaxCoordStr(CString& text) const {
    text = "99999.99";
}
void CPhPresentation::PaintAddit(CDC* /*dc*/, const RECT* /*graph*/, const RECT* /*plot*/) {}
int CPhPresentation::GetZoomInterval(DWORD* /*first*/, DWORD* /*last*/) {
    return 0;
}
int CPhPresentation::GetPrintTitleExtra() {
    return 0;
}
void CPhPresentation::PrintHeader(CDC* /*dc*/, int /*page*/) {}
void CPhPresentation::OnAssignHeader(CPhPrintHeader* /*header*/, int /*kind*/) {}

int CPhPresentation::GetDbFieldNames(std::span<CString> /*names*/, std::span<CString> /*types*/,
                                     int /*mode*/) const {
    // The base adds no coordinate columns to a table export, which matches the empty
    // PutDbCoordFields below; a class that overrides one needs the other too.
    return 0;
}

void CPhPresentation::PutDbCoordFields(CDbFile* /*table*/, DWORD /*position*/) const {}
