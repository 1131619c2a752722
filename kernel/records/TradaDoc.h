#pragma once
// CTradaDoc: base of every document holding one record received from a recorder. It keeps the
// object name, the record number in its object, a 512-byte comment that can be rewritten in
// place in the object file, the file position of that comment, and the plug-in's information
// block. Its virtual reception steps are what the object document drives and plug-ins override.
//
// Archive of the record part (little-endian), before the subclass's part:
//   string  object name
//   string  title
//   512     comment (zero-terminated text); its file position becomes the data offset
//   i32     information block size (old archive: u16, bit 15 = generation, low 15 bits = size)
//   size    information block (nothing when the size is 0 or less)

#include "framework/core/String.h"
#include "kernel/model/PhCmtsStore.h"
#include "kernel/records/KexalDoc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCmdUI;
class CHwInfo;
class CPhPresentation;
class CStringList;

// Comment buffer: 511 characters of text and the terminating zero.
inline constexpr int TRADA_POZN_SIZE = 512;
inline constexpr int TRADA_POZN_MAX_TEXT = TRADA_POZN_SIZE - 1;
// Longest comment line that PrintPozn writes; longer runs are split.
inline constexpr int TRADA_POZN_MAX_LINE = 255;

// Commands of the record documents.
inline constexpr unsigned ID_TRADA_OPEN_POZN = 48001;
inline constexpr unsigned ID_TRADA_SET_IMPLICITE = 48003;

// The comment dialog's template and edit.
inline constexpr unsigned IDD_TRADA_POZN = 20105;
inline constexpr unsigned IDC_TRADA_POZN_EDIT = 21006;
// "Record comment|Cannot write the comment into the file %s"
inline constexpr unsigned IDS_TRADA_POZN_NOT_WRITTEN = 22198;

// Old archive: bit 15 of the size word tells the generation of the record.
inline constexpr uint16_t TRADA_OLD_SIZE_GEN_BIT = 0x8000;
inline constexpr uint16_t TRADA_OLD_SIZE_MASK = 0x7FFF;

class CTradaDoc : public CKexalDoc, public IPhCmtsStore {
    DECLARE_SERIAL(CTradaDoc)
public:
    CTradaDoc();
    ~CTradaDoc() override;

    void Serialize(CArchive& ar) override;
    // A record reaches the object file only through the object document: the framework's save
    // (57603, 57604) is disabled and does nothing, and closing a record window asks nothing.
    BOOL IsModified() override { return FALSE; }
    BOOL SaveModified() override { return TRUE; }
    BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE) override;
    using CKexalDoc::Create;
    int OnDefaultName(CString& name, int kind) override;
    void OnAssignHeader(CPhPrintHeader* pHeader) override;

    // Reception and continuation steps, in this order after CKexalDoc's.
    // A complete copy of the source record (not its profile kind, and no place in a file of its
    // own: the copy's comment is written nowhere until it is stored); 0 when the base copy failed.
    virtual int Create(CTradaDoc* pSource, int bWhole);
    virtual void SetImplicite();
    virtual int IsEqualStruct(CTradaDoc* pOther);
    // which 0: the time just after the last sample; else the begin time (ms).
    virtual int64_t GetEndTime(int which);
    // The record's block moved by that many bytes in the object file; never below 0.
    virtual void OnDocFileMoved(int32_t distance);
    // Entry fields: name (up to 63 characters), icon id, begin time, object number.
    virtual void OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum);
    virtual CStringList* GetDiagNames();
    virtual int OnReceiveNotbk(CHwInfo* pConn, void* pBuffer);
    // Records held by the recorder (0 or less: nothing); flag 1 lets the plug-in ask the user.
    virtual int OnReceiveStatus(CHwInfo* pConn, int index, int flag);
    // Reads that record (only what follows tFrom when it is not 0); non-zero on success.
    virtual int OnReceiveData(CHwInfo* pConn, int index, int64_t tFrom);
    virtual int64_t GetRemoteBeg(CHwInfo* pConn, int index);
    virtual int OnAddOtherData(CTradaDoc* pOther);
    virtual int CopyAddTracData(CTradaDoc* pSource, int64_t tFrom, int64_t tTo, int flag);
    virtual void ResynchroNames();
    virtual void OnEventReport();

    // The information block exactly `size` bytes (0 frees it). A fresh block is zero-filled; a
    // resized one keeps its first bytes. Throws CMemoryException, leaving the document as it was.
    void AllocInfo(int32_t size);
    uint8_t* GetInfo() const { return m_pInfo; }
    int32_t GetInfoSize() const { return m_nInfoSize; }

    const char* GetPozn() const { return m_szPozn; }
    // Sets the comment, cut to TRADA_POZN_MAX_TEXT characters.
    void SetPozn(const char* text);
    // Appends a comment, a text or a loaded string, after "\r\n" when the comment is not empty;
    // what does not fit into TRADA_POZN_MAX_TEXT characters is dropped.
    void ConcludePozn(const CTradaDoc* pOther);
    void ConcludePozn(const char* text);
    void ConcludePozn(unsigned stringId);
    // The comment into the attached report, one line a PrintText.
    void PrintPozn(int style);
    // Rewrites the 512 comment bytes at the data offset of the object file, through the object
    // document that loaded or stored the record (its manager). false, writing nothing, when there
    // is none, when the record's block no longer holds the head it was loaded or stored with, when
    // the file cannot be opened, when the comment would not lie inside the block, or when the
    // bytes there are not the ones last read or written there.
    bool WritePoznInPlace();
    // The value comments of one of the record's presentations, the same way; the user is told
    // when they stay unwritten.
    void SaveCmtsInPlace(const CPhPresentation& pres) override;

    int32_t GetDataOffset() const { return m_nDataOffset; }
    void SetDataOffset(int32_t offset) { m_nDataOffset = offset < 0 ? 0 : offset; }

    CString m_strObjName;
    int32_t m_nRecordNum = 0;
    int32_t m_bSeparateRecs = 0;
    int32_t m_nReserved1 = 0;
    int32_t m_nProfileKind = 0;
    int32_t m_nReserved2 = 0;
    uint16_t m_wTracType = 0;
    uint16_t m_wTracFirmware = 0;
    // A presentation just built from the record, owned until the next view opened on the
    // document takes it over (kex::TakeHandedOverPresentation); deleted with the document when
    // no view took it.
    CPhPresentation* m_pPrstPtr = nullptr;

protected:
    // Command 48001: the comment dialog; on Save the comment is written into the object file.
    void OnOpenPozn();
    // Command 48003: implicit display settings, then the time record views laid out again and
    // every view repainted.
    void OnSetImplicite();
    // The framework's save commands in a record window: disabled, and nothing when sent.
    void OnFileSaveNone() {}
    void OnUpdateFileSave(CCmdUI* pCmdUI);

    char m_szPozn[TRADA_POZN_SIZE] = {};
    int32_t m_nDataOffset = 0;
    // The 512 bytes last read from or written to the data offset.
    char m_szPoznStored[TRADA_POZN_SIZE] = {};
    std::unique_ptr<uint8_t[]> m_infoBlock;
    uint8_t* m_pInfo = nullptr;
    int32_t m_nInfoSize = 0;

    DECLARE_MESSAGE_MAP()
};
