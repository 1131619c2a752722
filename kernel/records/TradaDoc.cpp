/*
 * Implements what all records share: names, a comment of fixed size and an information block of
 * variable size. Serialize notes the comment's file position and its bytes as stored;
 * WritePoznInPlace later uses both to overwrite just the comment inside the object file. Normal
 * saving is refused, so edits reach the file through the in-place writers. Derived records call
 * Serialize, Create and OnDocFileMoved here before handling their own parts.
 */
#include "kernel/records/TradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/records/ZuviDoc.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CTradaDoc, CKexalDoc, 0)

BEGIN_MESSAGE_MAP(CTradaDoc, CKexalDoc)
ON_COMMAND(ID_TRADA_OPEN_POZN, OnOpenPozn)
ON_COMMAND(ID_TRADA_SET_IMPLICITE, OnSetImplicite)
ON_COMMAND(ID_FILE_SAVE, OnFileSaveNone)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveNone)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
END_MESSAGE_MAP()

namespace {

// A file position as the 32-bit data offset the object file keeps.
int32_t OffsetOf(uint64_t position) {
    // A position too large for 32 bits is held at the maximum instead of wrapping to a negative
    // number: 3000000000 becomes 2147483647.
    return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
}

} // namespace

CTradaDoc::CTradaDoc() = default;

CTradaDoc::~CTradaDoc() {
    // Frees a graph that was handed over for a new window but that no view took.
    delete m_pPrstPtr;
}

BOOL CTradaDoc::DoSave(const char*, BOOL) {
    return FALSE;
}

void CTradaDoc::OnUpdateFileSave(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

void CTradaDoc::Serialize(CArchive& ar) {
    CKexalDoc::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strObjName << m_strDocTitle;
        // The archive buffers its data, so without the flush the file position would not yet be
        // the place where the comment begins.
        ar.Flush();
        SetDataOffset(OffsetOf(ar.GetFile()->GetPosition()));
        m_szPozn[TRADA_POZN_MAX_TEXT] = 0;
        ar.Write(m_szPozn, TRADA_POZN_SIZE);
        // From here on this copy mirrors the bytes in the file, which WritePoznInPlace compares
        // before it overwrites them.
        std::memcpy(m_szPoznStored, m_szPozn, TRADA_POZN_SIZE);
        ar << static_cast<int32_t>(m_nInfoSize);
        if (m_nInfoSize > 0) ar.Write(m_pInfo, static_cast<unsigned>(m_nInfoSize));
        return;
    }

    CString name;
    CString title;
    ar >> name >> title;
    ar.Flush();
    const uint64_t poznPos = ar.GetFile()->GetPosition();
    char stored[TRADA_POZN_SIZE];
    ar.Read(stored, TRADA_POZN_SIZE);
    char pozn[TRADA_POZN_SIZE];
    // Two copies are kept on purpose: `stored` stays byte for byte as in the file for the later
    // comparison, while `pozn` gets a forced end of text so it can be used as a string.
    std::memcpy(pozn, stored, TRADA_POZN_SIZE);
    pozn[TRADA_POZN_MAX_TEXT] = 0;

    int32_t size = 0;
    if (IsUpgrade()) {
        // The older format packs the block size and a generation bit into one 16-bit word; the bit
        // chooses upgrade flag 1 or 3 and is masked off the size.
        uint16_t word = 0;
        ar >> word;
        SetUpgradeFlag((word & TRADA_OLD_SIZE_GEN_BIT) ? 1 : 3);
        size = word & TRADA_OLD_SIZE_MASK;
    } else {
        ar >> size;
    }
    if (size < 0) size = 0;
    // The size comes from the file, so it is checked against what the archive still holds before
    // memory is allocated for it.
    ar.CheckBytesLeft(static_cast<uint64_t>(size));
    AllocInfo(size);
    if (size > 0) ar.Read(m_pInfo, static_cast<unsigned>(size));

    // Nothing changes in the document before the whole part has been read.
    if (m_strObjName.IsEmpty()) m_strObjName = name;
    m_strDocTitle = title;
    std::memcpy(m_szPozn, pozn, TRADA_POZN_SIZE);
    std::memcpy(m_szPoznStored, stored, TRADA_POZN_SIZE);
    SetDataOffset(OffsetOf(poznPos));
}

int CTradaDoc::OnDefaultName(CString& name, int kind) {
    switch (kind) {
    case KEXAL_NAME_NODE_CODE:
        GetNodeCode(name);
        return 1;
    case KEXAL_NAME_RECORD_NUMBER:
        // Record numbers count from 0 inside and from 1 for the user: record 0 is shown as "1".
        name.Format("%d", m_nRecordNum + 1);
        return 1;
    case KEXAL_NAME_OBJECT:
        name = m_strObjName;
        return 1;
    default:
        return 0;
    }
}

void CTradaDoc::OnAssignHeader(CPhPrintHeader* pHeader) {
    if (!pHeader) return;
    CKexalDoc::OnAssignHeader(pHeader);
    pHeader->m_strRecordTitle = m_strDocTitle;
    // The type's own name; a variant's name ("None" for 0) says nothing about the record.
    const CDeviceType* type = GetDeviceType(GetDocType());
    pHeader->m_strDevTypeName = type && type->m_pszName ? type->m_pszName : "";
}

int CTradaDoc::Create(CTradaDoc* pSource, int /*bWhole*/) {
    if (!pSource) return 0;
    if (!CKexalDoc::Create(pSource)) return 0;
    // Gives the copy a block of its own, so that either document can be resized or destroyed
    // without affecting the other.
    AllocInfo(pSource->m_nInfoSize);
    if (m_nInfoSize > 0) std::memcpy(m_pInfo, pSource->m_pInfo, m_nInfoSize);
    m_strObjName = pSource->m_strObjName;
    m_nRecordNum = pSource->m_nRecordNum;
    std::memcpy(m_szPozn, pSource->m_szPozn, TRADA_POZN_SIZE);
    // The source's comment lies in the file, the copy's nowhere yet: an offset of the source's
    // would let the copy overwrite the source's comment.
    m_nDataOffset = 0;
    m_bSeparateRecs = pSource->m_bSeparateRecs;
    m_nReserved1 = pSource->m_nReserved1;
    m_nReserved2 = pSource->m_nReserved2;
    m_wTracType = pSource->m_wTracType;
    m_wTracFirmware = pSource->m_wTracFirmware;
    return 1;
}

void CTradaDoc::SetImplicite() {}

int CTradaDoc::IsEqualStruct(CTradaDoc* /*pOther*/) {
    return 0;
}

int64_t CTradaDoc::GetEndTime(int /*which*/) {
    return 0;
}

void CTradaDoc::OnDocFileMoved(int32_t distance) {
    // The sum is formed in 64 bits so it can't overflow, then clamped. An offset of 500 moved by
    // -600 would be -100 and becomes 0, which WritePoznInPlace takes as no known position.
    const int64_t moved = static_cast<int64_t>(m_nDataOffset) + distance;
    m_nDataOffset = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, INT32_MAX));
}

void CTradaDoc::OnSetHeader(char* /*pszName*/, int& /*nIcon*/, int64_t& /*tBegin*/,
                            uint16_t& /*nObjNum*/) {}

CStringList* CTradaDoc::GetDiagNames() {
    return nullptr;
}

int CTradaDoc::OnReceiveNotbk(CHwInfo* /*pConn*/, void* /*pBuffer*/) {
    return 0;
}

int CTradaDoc::OnReceiveStatus(CHwInfo* /*pConn*/, int /*index*/, int /*flag*/) {
    return 0;
}

int CTradaDoc::OnReceiveData(CHwInfo* /*pConn*/, int /*index*/, int64_t /*tFrom*/) {
    return 0;
}

int64_t CTradaDoc::GetRemoteBeg(CHwInfo* /*pConn*/, int /*index*/) {
    return 0;
}

int CTradaDoc::OnAddOtherData(CTradaDoc* /*pOther*/) {
    return 1;
}

int CTradaDoc::CopyAddTracData(CTradaDoc* /*pSource*/, int64_t /*tFrom*/, int64_t /*tTo*/,
                               int /*flag*/) {
    return 1;
}

void CTradaDoc::ResynchroNames() {}

void CTradaDoc::OnEventReport() {}

void CTradaDoc::AllocInfo(int32_t size) {
    if (size < 0) throw CMemoryException("Negative information block size");
    if (size == m_nInfoSize) return;
    if (size == 0) {
        m_infoBlock.reset();
        m_pInfo = nullptr;
        m_nInfoSize = 0;
        return;
    }
    std::unique_ptr<uint8_t[]> block;
    try {
        // The trailing parentheses zero the new block. Growing from 10 to 16 bytes thus keeps the
        // 10 old bytes and adds 6 zeros, and shrinking keeps the leading part. If the allocation
        // fails, the old block and its size are untouched.
        block.reset(new uint8_t[static_cast<size_t>(size)]());
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    if (m_pInfo) std::memcpy(block.get(), m_pInfo, std::min(size, m_nInfoSize));
    m_infoBlock = std::move(block);
    m_pInfo = m_infoBlock.get();
    m_nInfoSize = size;
}

void CTradaDoc::SetPozn(const char* text) {
    // The whole buffer is cleared because all of it is written to the file, not just the text, and
    // because strncpy adds no end mark to a text that fills its limit. `text` must not point into
    // m_szPozn, which is emptied here first.
    std::memset(m_szPozn, 0, TRADA_POZN_SIZE);
    if (text) std::strncpy(m_szPozn, text, TRADA_POZN_MAX_TEXT);
}

void CTradaDoc::ConcludePozn(const char* text) {
    if (!text) return;
    // The joined text is built in a string of its own, so `text` may be this document's comment.
    // "A" followed by "B" gives "A", a line break and "B"; an empty comment gets no leading break.
    // SetPozn cuts off what exceeds the limit.
    std::string joined(m_szPozn);
    if (!joined.empty()) joined += "\r\n";
    joined += text;
    SetPozn(joined.c_str());
}

void CTradaDoc::ConcludePozn(const CTradaDoc* pOther) {
    if (pOther) ConcludePozn(pOther->m_szPozn);
}

void CTradaDoc::ConcludePozn(unsigned stringId) {
    CString text;
    if (LoadString(text, stringId)) ConcludePozn(static_cast<const char*>(text));
}

void CTradaDoc::PrintPozn(int style) {
    for (const std::string& line : SplitCommentLines(m_szPozn, TRADA_POZN_MAX_LINE))
        PrintText(line.c_str(), style);
}

bool CTradaDoc::WritePoznInPlace() {
    auto* object = dynamic_cast<CZuviDoc*>(m_pManagerDoc);
    // Without a known position, or without an object file document as manager, nothing is written.
    if (m_nDataOffset <= 0 || !object) return false;
    m_szPozn[TRADA_POZN_MAX_TEXT] = 0;
    const bool written =
        object->WriteRecordInPlace(this, [&](CFile& file, uint32_t block, uint32_t size) {
            // The comment must lie wholly behind the block's head and inside the block. For a
            // block at 1000 with size 500, its last byte must come before position 1500.
            const uint64_t at = static_cast<uint64_t>(m_nDataOffset);
            if (at < uint64_t{block} + EMEDOC_BLOCK_HEAD_SIZE ||
                at + TRADA_POZN_SIZE > uint64_t{block} + size) {
                return false;
            }
            // Only over the comment this document knows is there.
            char there[TRADA_POZN_SIZE];
            file.Seek(static_cast<int64_t>(at), CFile::begin);
            if (file.Read(there, TRADA_POZN_SIZE) != TRADA_POZN_SIZE ||
                std::memcmp(there, m_szPoznStored, TRADA_POZN_SIZE) != 0) {
                return false;
            }
            // The comparison read moved the file position past the comment, so it has to be set
            // back before writing.
            file.Seek(static_cast<int64_t>(at), CFile::begin);
            file.Write(m_szPozn, TRADA_POZN_SIZE);
            return true;
        });
    // Updated only after a successful write: after a failure the file still has the old bytes, and
    // the next attempt must compare with those.
    if (written) std::memcpy(m_szPoznStored, m_szPozn, TRADA_POZN_SIZE);
    return written;
}

void CTradaDoc::SaveCmtsInPlace(const CPhPresentation& pres) {
    auto* object = dynamic_cast<CZuviDoc*>(m_pManagerDoc);
    const bool written = object && object->WriteRecordInPlace(this, [&](CFile& file, uint32_t block,
                                                                        uint32_t size) {
        // The range check comes before the first write, so a comment lying outside this record's
        // block means that none is written.
        if (!pres.CmtsLieWithin(uint64_t{block} + EMEDOC_BLOCK_HEAD_SIZE, uint64_t{block} + size)) {
            return false;
        }
        pres.SaveCmtsToDisk(file);
        return true;
    });
    if (written) return;
    CString text;
    text.Format(LoadChars(IDS_TRADA_POZN_NOT_WRITTEN), static_cast<const char*>(m_strNodePath));
    PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
}

void CTradaDoc::OnOpenPozn() {
    CTradaPoznDlg dlg;
    dlg.m_strPozn = m_szPozn;
    if (dlg.DoModal() != IDOK) return;
    SetPozn(dlg.m_strPozn);
    if (WritePoznInPlace()) {
        UpdateAllViews(nullptr);
        return;
    }
    // The comment stays in the document; the user must know that the file still has the old one.
    CString text;
    text.Format(LoadChars(IDS_TRADA_POZN_NOT_WRITTEN), static_cast<const char*>(m_strNodePath));
    PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
}

void CTradaDoc::OnSetImplicite() {
    // Defaults are set before the loop, so that each view repaints with the new settings.
    SetImplicite();
    for (CView* view : Views()) {
        if (!view) continue;
        if (view->IsKindOf(RUNTIME_CLASS(CTimeTradaView)))
            static_cast<CTimeTradaView*>(view)->ResizeAllGraphs();
        // Pens and colours changed: a presentation view renders its graph again.
        if (auto* pres = dynamic_cast<CPhPresView*>(view)) pres->InvalidateGraph();
        view->Invalidate(TRUE);
        view->UpdateWindow();
    }
}
