#pragma once
// The program's start and end around the message loop. Start needs an application object (the
// program makes one in RunKexal32; tests reuse theirs):
//
//     Kexal32App app;
//     if (app.Start()) app.Run();
//     app.End();

#include "framework/core/ProcessLock.h"

#include <memory>

class QMainWindow;

namespace fw {
class IMessageService;
class QtMessageService;
} // namespace fw

class Kexal32App final {
public:
    Kexal32App();
    ~Kexal32App(); // ends what Start began, when End was not called
    Kexal32App(const Kexal32App&) = delete;
    Kexal32App& operator=(const Kexal32App&) = delete;

    // Number locale back to C, the running marker "KexalRunner", the program's resources, the
    // kernel, the plug-ins in the device-type table's order, the message boxes, the main window
    // shown. False when the start fails (after a message); End still undoes what was done.
    bool Start();
    // The message loop, until the main window closes; its exit code.
    int Run();
    // Main window gone, kernel ended, resources and the running marker released; the exit code 0.
    int End();

    QMainWindow* MainWindow() const { return frame_.get(); }

private:
    fw::ProcessLock runner_;
    std::unique_ptr<fw::QtMessageService> messages_;
    fw::IMessageService* previousMessages_ = nullptr;
    std::unique_ptr<QMainWindow> frame_;
    bool kernelStarted_ = false;
    bool started_ = false;
};

// The program: application object, Start, Run, End.
int RunKexal32(int argc, char** argv);
