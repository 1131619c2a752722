// Kexsetup: installs and uninstalls the system. A first argument beginning with "u" or "U" asks
// for the uninstallation. For now it only refuses to work while the main program runs.
#include "framework/core/MessageService.h"
#include "framework/core/ProcessLock.h"
#include "framework/gui/QtMessageService.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const bool uninstall = argc > 1 && (argv[1][0] == 'u' || argv[1][0] == 'U');
    fw::ScopedQtMessageService messages;

    if (fw::ProcessLock::IsHeld("KexalRunner")) {
        if (uninstall)
            fw::ShowMessage("Kexal is already running. Close it before uninstallation",
                            "Kexal uninstallation", MB_OK | MB_ICONSTOP);
        else
            fw::ShowMessage("Kexal is already running. Close it before installation",
                            "Kexal installation", MB_OK | MB_ICONSTOP);
        return 0;
    }
    return 0;
}
