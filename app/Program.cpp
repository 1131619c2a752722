/*
 * Runs the program inside a Qt application, with either the start probe or the Qt boxes as message
 * service, and returns its exit code.
 */
#include "app/Program.h"

#include "app/LibraryBinding.h"
#include "app/StartProbe.h"
#include "framework/gui/QtMessageService.h"

#include <QApplication>

int RunKexal32(int argc, char** argv) {
    QApplication application(argc, argv);
    std::unique_ptr<StartProbe> probe = StartProbe::FromEnvironment();
    fw::QtMessageService boxes;
    fw::IMessageService* previous =
        fw::SetMessageService(probe ? static_cast<fw::IMessageService*>(probe.get()) : &boxes);
    const int code = RunKexal32App(Kexal32Libraries());
    // Put back before `boxes` and `probe` are destroyed, so the service pointer does not outlive
    // them.
    fw::SetMessageService(previous);
    return code;
}
