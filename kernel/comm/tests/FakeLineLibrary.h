/*
 * Stands in for the telephony library by giving out plain static functions that find the one live
 * object through a static pointer. The constructor sets that pointer and installs the loader; the
 * binding then loads the library, looks functions up by name and calls them. Each function notes
 * its name in the journal, then answers from the fields the test has set. Making a call copies the
 * scripted messages into a queue, which posted events empty one by one into the callback kept from
 * initialization. Only one object may exist at a time, and messages need a running Qt event loop.
 */
#pragma once
// A telephony line library for the tests, handed to the line binding by a loader of its own:
// line devices with names and media modes, the capability, configuration and port records in
// their layouts, a call whose line messages arrive one at a time while the caller lets events
// run (as the callback runs on the user-interface thread), and a journal of every call.
//
//     hwtest::FakeLineLibrary line;               // installed; uninstalled when it goes
//     line.devices = {{"Fax", 0}, {"Modem A", LINEMEDIAMODE_DATAMODEM}};
//     line.callMessages = hwtest::FakeLineLibrary::Connected();
//     line.portPath = recorder.SlavePath();       // the connected line's port

#include "framework/core/ByteFields.h"
#include "kernel/comm/LineBinding.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace hwtest {

class FakeLineLibrary {
public:
    struct Device {
        std::string name;
        DWORD mediaModes = LINEMEDIAMODE_DATAMODEM;
    };
    struct Message {
        DWORD message;
        DWORD_PTR param1 = 0;
        DWORD_PTR param2 = 0;
    };

    // The pointer is set before the loader is installed, as the loader uses it on its first call.
    FakeLineLibrary() {
        Current() = this;
        hw::SetLineLoader(std::make_unique<Loader>());
    }
    // The loader goes first, so that no new lookup reaches a dying object. The flag is cleared for
    // message events still waiting in the Qt queue, which hold a plain `this`.
    ~FakeLineLibrary() {
        hw::SetLineLoader(nullptr);
        Current() = nullptr;
        *alive_ = false;
    }
    FakeLineLibrary(const FakeLineLibrary&) = delete;
    FakeLineLibrary& operator=(const FakeLineLibrary&) = delete;

    // Dialling, proceeding, connected.
    static std::vector<Message> Connected() {
        // The reply carries kRequestId, the default result of the call. A test that sets another
        // makeCallResult needs a reply with that number in its own messages.
        return {{LINE_REPLY, kRequestId, 0},
                {LINE_CALLSTATE, LINECALLSTATE_DIALING},
                {LINE_CALLSTATE, LINECALLSTATE_PROCEEDING},
                {LINE_CALLSTATE, LINECALLSTATE_CONNECTED}};
    }

    // --- The library ---
    bool libraryMissing = false;
    // Names must match the looked-up ones exactly, with their ending: "lineOpenA", not "lineOpen".
    std::set<std::string> missing; // functions the library does not have
    std::vector<Device> devices;
    // Any value but 0 is returned as the failure, with the callback, handle and device count left
    // unset.
    LONG initializeResult = 0;
    // A negative value makes the call fail with no handle and no messages; otherwise the messages
    // follow.
    LONG makeCallResult = kRequestId;
    LONG openResult = 0;
    // Must cover the fixed fields of the configuration: they are written at their own offsets once
    // the caller's record is at least this large.
    DWORD configSize = 60;      // bytes of the device configuration
    uint32_t configRate = 2400; // the rate stored in it
    // Copied when the call is made, so later changes affect only the next call.
    std::vector<Message> callMessages;
    std::string portPath; // opened for the port of a connected line; empty: no port

    // --- What happened ---
    int loads = 0;
    // Counts lookups that found nothing as well.
    std::map<std::string, int> finds; // per function name
    std::vector<std::string> journal; // calls in order, by function name
    std::string appName;
    std::string dialled;
    // Taken from lineOpenA, not from lineMakeCallA, and left as it was when the open passes none.
    LINECALLPARAMS callParams;
    DWORD openedDevice = 0xFFFFFFFF;
    DWORD privileges = 0;
    DWORD openMediaModes = 0;
    std::vector<uint8_t> writtenConfig; // the configuration written back
    int Count(const std::string& fn) const {
        int n = 0;
        for (const std::string& j : journal) n += j == fn ? 1 : 0;
        return n;
    }

    // The request number is positive because negative results mean an error. The handles below are
    // mere marks and lead to no object.
    static constexpr LONG kRequestId = 7;
    static constexpr HLINEAPP kApp = 0x100;
    static constexpr HLINE kLine = 0x200;
    static constexpr HCALL kCall = 0x300;

private:
    // Returns a reference to the static pointer, so the constructor and destructor can assign
    // through it, and the header needs no definition elsewhere.
    static FakeLineLibrary*& Current() {
        static FakeLineLibrary* current = nullptr;
        return current;
    }
    // Has no null check: the library functions may be called only while a fake exists.
    static FakeLineLibrary& Lib() { return *Current(); }

    class Loader final : public hw::LineLoader {
    public:
        // The fake's own address serves as the library handle; Find ignores it. Failed loads are
        // counted too.
        void* Load(const char* name) override {
            FakeLineLibrary& l = Lib();
            ++l.loads;
            if (l.libraryMissing || std::string(name) != hw::kLineLibrary) return nullptr;
            return &l;
        }
        hw::LineProc Find(void*, const char* name) override {
            FakeLineLibrary& l = Lib();
            ++l.finds[name];
            if (l.missing.count(name)) return nullptr;
            // The cast drops each function's signature, so the compiler cannot compare it with the
            // type the caller uses. A changed parameter list here must be matched in the binding.
            const std::map<std::string, hw::LineProc> procs = {
                {"lineInitialize", hw::LineProc(&Initialize)},
                {"lineNegotiateAPIVersion", hw::LineProc(&Negotiate)},
                {"lineGetDevCapsA", hw::LineProc(&GetDevCaps)},
                {"lineGetDevConfigA", hw::LineProc(&GetDevConfig)},
                {"lineSetDevConfigA", hw::LineProc(&SetDevConfig)},
                {"lineOpenA", hw::LineProc(&Open)},
                {"lineMakeCallA", hw::LineProc(&MakeCall)},
                {"lineGetIDA", hw::LineProc(&GetID)},
                {"lineDrop", hw::LineProc(&Drop)},
                {"lineDeallocateCall", hw::LineProc(&Deallocate)},
                {"lineClose", hw::LineProc(&CloseLine)},
                {"lineShutdown", hw::LineProc(&Shutdown)},
            };
            const auto it = procs.find(name);
            return it == procs.end() ? nullptr : it->second;
        }
    };

    static LONG Initialize(HLINEAPP* app, void*, LINECALLBACK callback, const char* name,
                           DWORD* count) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineInitialize");
        l.appName = name ? name : "";
        if (l.initializeResult != 0) return l.initializeResult;
        l.callback_ = callback;
        *app = kApp;
        *count = static_cast<DWORD>(l.devices.size());
        return 0;
    }
    static LONG Negotiate(HLINEAPP, DWORD device, DWORD low, DWORD high, DWORD* version,
                          LINEEXTENSIONID*) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineNegotiateAPIVersion");
        // Succeeds only if the offered range contains 0x20000: 0x10004 to 0x20000 passes, 0x10003
        // to 0x10004 does not.
        if (device >= l.devices.size() || low > 0x20000 || high < 0x20000) return -10;
        *version = 0x20000;
        return 0;
    }
    // The caller states its record's size in the total field. The needed size and media modes are
    // written even when the record is too small, so the caller can enlarge it and ask again. The
    // name follows the fixed part with its closing zero: "Fax" needs 4 bytes more.
    static LONG GetDevCaps(HLINEAPP, DWORD device, DWORD, DWORD, uint8_t* caps) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineGetDevCapsA");
        if (device >= l.devices.size()) return -10;
        const Device& d = l.devices[device];
        const uint32_t total = fw::le::GetU32(caps + hw::kLineRecTotal);
        const uint32_t needed = static_cast<uint32_t>(hw::kLineCapsFixedSize + d.name.size() + 1);
        fw::le::PutU32(caps + hw::kLineRecNeeded, needed);
        fw::le::PutU32(caps + hw::kLineCapsMediaModes, d.mediaModes);
        if (total < needed) return LINEERR_STRUCTTOOSMALL;
        fw::le::PutU32(caps + hw::kLineRecUsed, needed);
        fw::le::PutU32(caps + hw::kLineCapsNameSize, static_cast<uint32_t>(d.name.size() + 1));
        fw::le::PutU32(caps + hw::kLineCapsNameOffset, hw::kLineCapsFixedSize);
        std::memcpy(caps + hw::kLineCapsFixedSize, d.name.c_str(), d.name.size() + 1);
        return 0;
    }
    // Unlike the capabilities call, a record that is too small gives 0, not an error. The caller
    // has to compare the needed size with its own and call again.
    static LONG GetDevConfig(DWORD, uint8_t* config, const char* cls) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineGetDevConfigA");
        if (std::string(cls) != "comm/datamodem") return -11;
        const uint32_t total = fw::le::GetU32(config + hw::kLineRecTotal);
        fw::le::PutU32(config + hw::kLineRecNeeded, l.configSize);
        if (total < l.configSize) return 0; // the size came back
        fw::le::PutU32(config + hw::kLineRecUsed, l.configSize);
        fw::le::PutU32(config + hw::kLineConfigPortHead, l.configSize - 12);
        fw::le::PutU32(config + hw::kLineConfigSerialState, l.configRate);
        config[hw::kLineConfigSerialState + 4] = 7;
        config[hw::kLineConfigSerialState + 5] = 2;
        // Each byte after the fixed part holds the low byte of its own offset, so a test can tell
        // whether writing the configuration back kept it.
        for (uint32_t i = hw::kLineConfigFixedSize; i < l.configSize; ++i)
            config[i] = static_cast<uint8_t>(i);
        return 0;
    }
    static LONG SetDevConfig(DWORD, const uint8_t* config, DWORD size, const char*) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineSetDevConfigA");
        // A copy is kept because the bytes belong to the caller.
        l.writtenConfig.assign(config, config + size);
        return 0;
    }
    static LONG Open(HLINEAPP, DWORD device, HLINE* line, DWORD, DWORD, DWORD_PTR, DWORD privileges,
                     DWORD media, const LINECALLPARAMS* params) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineOpenA");
        // The arguments are recorded before openResult is looked at, so a refused open can be
        // checked too.
        l.openedDevice = device;
        l.privileges = privileges;
        l.openMediaModes = media;
        if (params) l.callParams = *params;
        if (l.openResult != 0) return l.openResult;
        *line = kLine;
        return 0;
    }
    static LONG MakeCall(HLINE, HCALL* call, const char* address, DWORD, const LINECALLPARAMS*) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineMakeCallA");
        l.dialled = address ? address : "";
        if (l.makeCallResult < 0) return l.makeCallResult;
        *call = kCall;
        // Replaces what was left of an earlier call. Nothing is delivered from inside this
        // function, so the caller has its request number before the reply arrives.
        l.pending_ = l.callMessages;
        l.DeliverLater();
        return l.makeCallResult;
    }
    static LONG GetID(HLINE, DWORD, HCALL, DWORD, uint8_t* record, const char*) {
        FakeLineLibrary& l = Lib();
        l.journal.push_back("lineGetIDA");
        if (l.portPath.empty()) return 0; // the handle stays none
        // Each call opens a new descriptor and keeps no copy of it, so closing it is up to the
        // caller. O_NOCTTY stops a terminal from becoming the controlling one.
        const int fd = ::open(l.portPath.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return -12;
        // The caller's record must already hold the string offset; the descriptor is stored there
        // as 32 bits.
        const uint32_t at = fw::le::GetU32(record + hw::kLinePortStringOffset);
        fw::le::PutU32(record + at, static_cast<uint32_t>(fd));
        return 0;
    }
    static LONG Drop(HCALL, const char*, DWORD) { return Note("lineDrop"); }
    static LONG Deallocate(HCALL) { return Note("lineDeallocateCall"); }
    static LONG CloseLine(HLINE) { return Note("lineClose"); }
    static LONG Shutdown(HLINEAPP) { return Note("lineShutdown"); }
    // Shared by the closing calls, which only leave their name: dropping a call does not empty the
    // message queue.
    static LONG Note(const char* fn) {
        Lib().journal.push_back(fn);
        return 0;
    }

    // The next line message, at the next turn of the event loop.
    void DeliverLater() {
        if (pending_.empty()) return;
        std::weak_ptr<bool> alive = alive_;
        // Queued delivery makes the message wait for the event loop even when posted from the same
        // thread, so the application object must exist.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive] {
                // The flag has to be tested before pending_, which is a member and gone once the
                // fake is destroyed.
                if (alive.expired() || !*alive.lock() || pending_.empty()) return;
                const Message m = pending_.front();
                // Removed before the callback runs, since the callback may itself make a call and
                // replace the queue.
                pending_.erase(pending_.begin());
                if (callback_) callback_(kCall, m.message, 0, m.param1, m.param2, 0);
                // The next message is posted only after the callback returns, which gives one
                // message per event.
                DeliverLater();
            },
            Qt::QueuedConnection);
    }

    LINECALLBACK callback_ = nullptr;
    std::vector<Message> pending_;
    // Events hold this weakly, so they find it expired once the fake is gone, and false while its
    // destructor is finishing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace hwtest
