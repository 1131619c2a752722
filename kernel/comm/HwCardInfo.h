#pragma once
// CHwCardInfo: recorders that exchange data through a memory card (or any file standing in for
// it). One mailbox file (MailboxFile.h) holds per recorder a directory entry and its command
// records. Settings mode stores every request as a command record; answer mode answers every
// request from the record of the same command and writes no data.
//
// Stored block (little-endian, inside the 1024 bytes of CHwInfo):
//   0 i32 physical card flag, 4 i32 shared word, 8 string file name (archive form), then zeros.
// Registry "Communication\Memory card": "File name" (default "F:\TRACDATA.JVQ"), "Card" (1).
//
// A recorder writes only inside the mailbox's allocated length: with "Card" set and the mailbox at
// the root of a memory card, a new mailbox is pre-extended to all the card's free space and an
// existing one may not grow past its length. Elsewhere (a fixed disk) the file grows into the
// folder's free space, and the making of a new mailbox tells that it was not pre-extended.

#include "framework/core/File.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/MailboxFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hw {

inline constexpr const char* kDefaultMailboxName = "F:\\TRACDATA.JVQ";

inline constexpr unsigned kStrCantReadFunction = 22219;
inline constexpr unsigned kStrNoFreeMemory = 22220;
inline constexpr unsigned kStrNotPreExtended = 22221;
inline constexpr unsigned kStrNoDeviceData = 22222;
inline constexpr unsigned kStrCantCommunicateCard = 22223;
inline constexpr unsigned kStrControlFileNotFound = 22225;

// Free bytes for a file in a folder (UTF-8 file-system path), already clamped.
using FreeSpaceProvider = std::function<uint64_t(const std::string& folder)>;
// Replaces the free-space query (empty: statvfs of the folder); gives the previous one.
FreeSpaceProvider SetFreeSpaceProvider(FreeSpaceProvider provider);
// Free bytes less 1/256 of themselves, clamped to 0x7FFFFFF0 (computed in 64 bits).
uint64_t UsableFreeSpace(uint64_t freeBytes);

// Whether a folder (UTF-8 file-system path) is a memory card: the root of a mounted file system
// other than the ones holding the root folder and the user's home.
bool IsCardRoot(const std::string& folder);
using CardRootPredicate = std::function<bool(const std::string& folder)>;
// Replaces that test (empty: the mounts as they are); gives the previous one.
CardRootPredicate SetCardRootPredicate(CardRootPredicate predicate);

} // namespace hw

// One device of the card, for the card manager. In memory only.
struct TRACDEVINFO {
    WORD wObjNumber = 0;
    WORD wDevType = 0;
    WORD wTypeWord = 0;
    WORD wFunction = 0;
    int32_t nDataSize = 0;
    int32_t nRecords = 0;
    int32_t nExecuted = 0;
};

// The string table of the memory-card way, texts in UTF-8.
std::span<const fw::StringResource> HwCardInfoStrings();

class CHwCardInfo : public CHwInfo {
    DECLARE_SERIAL(CHwCardInfo)
public:
    CHwCardInfo();
    ~CHwCardInfo() override;

    void InitFromRegs(const char* section) override;
    void SaveToRegs(const char* section) override;
    void Create(const CHwInfo* pOther) override;
    void OpArchive(CArchive& ar) override;
    // File name from the old record's drive number (1 = A): "<letter>:\TRACDATA.JVQ".
    void OnUpgrade(const HWUPGINFO& info) override;
    // Opens the mailbox (settings mode creates a missing one); 1, or 0 after a message.
    // GetSizeLimit tells afterwards how large the file may grow.
    int Open() override;
    // Writes the head and the current entry back and closes the file.
    void Close() override;
    int GetConDevsCount() override;
    int FindDevice(int typeId, WORD object) override;
    int SetToDevice(int index) override;
    int AskForDevice(WORD* pObject) override;
    int AskForDeviceEx(TRACTYPE* pType) override;
    int NakedCardRac(int command, void* buffer, WORD flags) override;
    int CardRac(int command, void* buffer, int send, int recv, WORD flags) override;
    void EmptyCardRac(WORD function) override;
    void SetRacSchema(int schema) override { m_nRacSchema = schema; }
    void SetAddrRevert(int revert) override { m_bAddrRevert = revert; }
    void GetCommIdent(CString& text) override;
    void GetCommName(CString& text) override;
    int IsRemoteDevice() override { return 0; }
    void SetSetMode(int on) override { m_bSetMode = on; }
    int IsSetMode() override { return m_bSetMode; }

    // For the card manager.
    int CreateDevInfo();
    const TRACDEVINFO* GetTracInfo() const;
    int EraseDevice(int index);
    int EraseCard();
    // What the last opening found: how large the file may grow, and the bytes in use.
    int64_t GetSizeLimit() const { return m_nSizeLimit; }
    uint32_t GetUsedEnd() const { return m_mail.Head().end; }
    int GetCurrentDevice() const { return m_nCurDevice; }

    int m_bSetMode = 0;
    int m_bCard = 1;
    CString m_strFileName = hw::kDefaultMailboxName;

private:
    int Fail(unsigned stringId);
    // Reserves the size limit for a new mailbox on a card; false (the file removed) when it
    // cannot.
    bool PreExtend();
    // Tells, when a new mailbox is made, that it was not pre-extended.
    void NoteNotPreExtended();
    void WriteBackDevice();
    // Opening up and cutting out with the current entry kept in step.
    bool Grow(uint32_t pos, uint32_t n);
    void Cut(uint32_t pos, uint32_t n);
    int FindRecord(uint32_t command, hw::MailRecord& rec);
    int AnswerRac(int command, uint8_t* buffer);
    int StoreRac(int command, const uint8_t* buffer, WORD flags);
    void EmptyDevice(WORD function);

    CFile m_file;
    hw::MailboxFile m_mail{m_file};
    int m_nCurDevice = -1;
    int64_t m_nSizeLimit = 0;
    hw::MailDevice m_dev;
    std::vector<TRACDEVINFO> m_devInfo;
    int m_nRacSchema = 0;
    int m_bAddrRevert = 1;
};
