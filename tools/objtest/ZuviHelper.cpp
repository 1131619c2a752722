// Runs one operation of the object document on an object file, for tests of crashes and of
// other programs at work on the same file:
//
//   zuvi_helper [--at N [--wait]] <operation> <node path> <arguments>
//
//   create                          a new object file without extra block
//   create-trafo                    a new station object with its transformer list
//   append <name> <begin> <samples> [seed]  a record of the test type below "Records"
//   device <name> <device name>     a device of the test type
//   delete <index>...               the entries selected and deleted
//   settings <index> <device name> [card]   the device's settings with a new device name (and
//                                   the memory-card way), written back
//   heading <name>                  a heading below "Records", the list written
//   modes                           the reception properties confirmed as they are
//   loop <prefix> <count> <samples> <seed>  that many records appended one by one, the object
//                                   opened again whenever the file was changed meanwhile
//   paste <index> <file>            the copied entries of the file ("MEFIDOC" bytes) pasted
//                                   below entry <index>
//   upgrade <new node path>         the old object of the node path converted into a new one
//   rename <name>                   the object's name (name 2) written in place, as the object
//                                   manager renames it
//
// With --at N the N-th changing call of the file layer ends the process (exit code 77), or with
// --wait holds it: "held" is written to the standard output and one byte on the standard input
// lets it go on. At the end "passes <calls> result <result>" goes to the standard output; the
// exit code is 0 when the operation succeeded, 1 when it gave 0, 2 on a wrong call.

#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/WinApp.h"
#include "kernel/KexbaseLib.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/MngFolders.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "tools/objtest/TestDevice.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "zuvi_helper [--at N [--wait]] <operation> <node path> <arguments>\n");
    return 2;
}

// Confirms the dialog that comes up next as it is.
int ConfirmModal(const std::function<int()>& modal) {
    QTimer confirm;
    confirm.setInterval(0);
    QObject::connect(&confirm, &QTimer::timeout, [&confirm] {
        auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
        if (!dlg) return;
        confirm.stop();
        dlg->OnOK();
    });
    confirm.start();
    return modal();
}

bool Open(CZuviDoc& doc, const std::string& node) {
    return doc.OnOpenDocument((node + ".kme").c_str()) != FALSE;
}

int SelectAndDelete(CZuviDoc& doc, const std::vector<std::string>& indexes) {
    for (const std::string& index : indexes) {
        CEmeItem* item = doc.GetEme(std::atoi(index.c_str()));
        if (!item) return 0;
        item->m_wFlags |= EMEF_SELECTED;
    }
    return doc.DeleteSelectedItems();
}

int Run(const std::string& op, const std::string& node, const std::vector<std::string>& args) {
    CZuviDoc doc;
    doc.m_strNodePath = node.c_str();
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (op == "create") return doc.CreateNewFile(nullptr, 0);
    if (op == "create-trafo") {
        EMEDOCTRAFS trafs;
        trafs.count = 2;
        std::strcpy(trafs.names[0], "T1");
        std::strcpy(trafs.names[1], "T2");
        trafs.values[0] = 400.0f;
        trafs.values[1] = 630.0f;
        uint8_t bytes[EMEDOCTRAFS_SIZE];
        EncodeEmeDocTrafs(trafs, bytes);
        doc.ObjectRecord().objectType = EMEOBJ_TYPE_STATION;
        return doc.CreateNewFile(bytes, EMEDOCTRAFS_SIZE);
    }
    if (op == "upgrade") return doc.UpgradeDocument(node.c_str(), arg(0).c_str());
    if (op == "rename") {
        const size_t slash = node.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : node.substr(0, slash);
        const std::string file = slash == std::string::npos ? node : node.substr(slash + 1);
        try {
            mng::RenameObject(folder.c_str(), file.c_str(), arg(0).c_str());
        } catch (const CFileException&) {
            return 0;
        }
        return 1;
    }
    if (!Open(doc, node)) return 0;
    if (op == "append" || op == "device") {
        CEmeItem* item = op == "append"
                             ? testdev::NewRecord(
                                   arg(0).c_str(), std::atoll(arg(1).c_str()),
                                   static_cast<uint32_t>(std::strtoul(arg(2).c_str(), nullptr, 10)),
                                   args.size() > 3 ? std::atoi(arg(3).c_str()) : 1)
                             : testdev::NewDevice(arg(0).c_str(), arg(1).c_str());
        return testdev::StoreNew(doc, item);
    }
    if (op == "delete") return SelectAndDelete(doc, args);
    if (op == "settings") {
        CEmeItem* item = doc.GetEme(std::atoi(arg(0).c_str()));
        if (!item || !doc.OpenTracSettings(item)) return 0;
        auto* settings = static_cast<CTraseDoc*>(item->m_pDoc);
        settings->SetDeviceName(arg(1).c_str());
        if (arg(2) == "card") settings->SetHwInfo(new CHwCardInfo);
        const int result = doc.SaveTracSettings(item);
        doc.DeleteSlaveDoc(item);
        return result;
    }
    if (op == "heading") {
        auto* item = new CEmeItem;
        item->m_wFlags = EMEF_HEADING;
        item->SetName(arg(0).c_str());
        doc.AddNewEmeItem(item, 1);
        try {
            doc.SecureData();
        } catch (const CFileException&) {
            return 0;
        }
        return 1;
    }
    if (op == "paste") {
        const std::vector<uint8_t> bytes = fw::ReadWholeFile(arg(1).c_str());
        return doc.AppendFromMem(bytes, std::atoi(arg(0).c_str()));
    }
    if (op == "modes") {
        return ConfirmModal([&] { return doc.SetDevRecType(); });
    }
    if (op == "loop") {
        const int count = std::atoi(arg(1).c_str());
        const auto samples = static_cast<uint32_t>(std::strtoul(arg(2).c_str(), nullptr, 10));
        const int seed = std::atoi(arg(3).c_str());
        for (int k = 0, refused = 0; k < count;) {
            const std::string name = arg(0) + std::to_string(k);
            CEmeItem* item = testdev::NewRecord(name.c_str(), 1000 + k, samples, seed + k);
            if (testdev::StoreNew(doc, item)) {
                ++k;
                continue;
            }
            // Changed meanwhile, or held too long: the object read again.
            if (++refused > 10 * count || !Open(doc, node)) return 0;
        }
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    uint32_t at = 0;
    bool wait = false;
    while (!words.empty() && words.front().rfind("--", 0) == 0) {
        if (words.front() == "--at" && words.size() > 1) {
            at = static_cast<uint32_t>(std::strtoul(words[1].c_str(), nullptr, 10));
            words.erase(words.begin(), words.begin() + 2);
        } else if (words.front() == "--wait") {
            wait = true;
            words.erase(words.begin());
        } else {
            return Usage();
        }
    }
    if (words.size() < 2) return Usage();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    CWinApp app("ZuviHelper");
    KexbaseStart();
    testdev::RegisterClasses();
    CTestDeviceType type;
    testdev::AddTemplates(app);

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fw::ArmChangeSeam(at, wait ? fw::SeamAction::wait : fw::SeamAction::exit);
    const int result =
        Run(words[0], words[1], std::vector<std::string>(words.begin() + 2, words.end()));
    const uint32_t passes = fw::ChangeSeamPasses();
    fw::ArmChangeSeam(0, fw::SeamAction::exit);
    app.CloseAllDocuments(TRUE);
    KexbaseEnd();
    if (result < 0) return Usage();
    std::printf("passes %u result %d\n", passes, result);
    return result ? 0 : 1;
}
