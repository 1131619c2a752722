#pragma once
// CHwPalmInfo: recorders read in the field by a handheld. Its backup folder holds one database
// per recorder read (PdbFile.h); every request of a reception is answered from the records the
// handheld stored for that command. The way only reads.
//
// Stored block (inside the 1024 bytes of CHwInfo): the backup folder (archive string), zeros.
// Registry "Communication\Palm": "File name", the backup folder (default "C:\Palm\xxx\Backup").

#include "kernel/comm/HwInfo.h"
#include "kernel/comm/PdbFile.h"

#include <span>
#include <string>
#include <vector>

namespace hw {

inline constexpr const char* kDefaultPalmFolder = "C:\\Palm\\xxx\\Backup";
inline constexpr unsigned kStrNoPdaData = 22234;

} // namespace hw

// The string table of the handheld way, texts in UTF-8.
std::span<const fw::StringResource> HwPalmInfoStrings();

class CHwPalmInfo : public CHwInfo {
    DECLARE_SERIAL(CHwPalmInfo)
public:
    // One database found in the backup folder.
    struct Device {
        CString name;       // file name (system text)
        std::string fsPath; // where it was found
        TRACTYPE type;      // its identification (record 1)
    };

    CHwPalmInfo();
    ~CHwPalmInfo() override;

    void InitFromRegs(const char* section) override;
    void SaveToRegs(const char* section) override;
    void Create(const CHwInfo* pOther) override;
    void OpArchive(CArchive& ar) override;
    // Lists the "*.pdb" databases of the folder (names sorted, case ignored in the extension)
    // and opens the first; 1, or 0 without a message when there is none.
    int Open() override;
    void Close() override;
    int GetConDevsCount() override;
    // Switches to the database of that recorder; its index, or -1 (with a message when the
    // recorder is not among the databases).
    int FindDevice(int typeId, WORD object) override;
    int SetToDevice(int index) override;
    int AskForDevice(WORD* pObject) override;
    int AskForDeviceEx(TRACTYPE* pType) override;
    int CaptureDevice(int) override { return 1; }
    // Answers from the current database; 1 also for requests it holds nothing for (their answer
    // is zeroed), so that a reception goes on through what the handheld did not record.
    int NakedCardRac(int command, void* buffer, WORD flags) override;
    int CardRac(int command, void* buffer, int send, int recv, WORD flags) override;
    void GetCommIdent(CString& text) override;
    void GetCommName(CString& text) override;
    int IsRemoteDevice() override { return 0; }

    const std::vector<Device>& GetDevices() const { return m_devices; }
    int GetCurrentDevice() const { return m_nCurDevice; }
    const CPalmDatabase& GetDatabase() const { return m_db; }

    CString m_strFolder = hw::kDefaultPalmFolder;

private:
    bool OpenDevice(int index);

    CPalmDatabase m_db;
    int m_nCurDevice = -1;
    std::vector<Device> m_devices;
};
