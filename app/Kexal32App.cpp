#include "app/Kexal32App.h"

#include "app/ProgramResources.h"
#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/QtMessageService.h"
#include "framework/gui/QtText.h"
#include "kernel/KexbaseLib.h"
#include "plugins/brixo/BrixoLib.h"
#include "plugins/kvt/KvtLib.h"
#include "plugins/qumar/QumarLib.h"
#include "plugins/wolby/WolbyLib.h"
#include "plugins/zukor/ZukorLib.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <clocale>

namespace {
constexpr const char* kRunnerName = "KexalRunner";
} // namespace

Kexal32App::Kexal32App() = default;

Kexal32App::~Kexal32App() {
    End();
}

bool Kexal32App::Start() {
    started_ = true;
    // Qt took the user's locale with the application object; numbers in files and texts are C.
    std::setlocale(LC_NUMERIC, "C");
    // A second instance finds the marker held and starts all the same.
    runner_.Acquire(kRunnerName);
    RegisterProgramResources();
    fw::SetMessageCaption(ProgramName());

    KexbaseStart();
    kernelStarted_ = true;
    // The device-type table's order.
    LoadBrixoLib();
    LoadKvtLib();
    LoadZukorLib();
    LoadQumarLib();
    LoadWolbyLib();

    messages_ = std::make_unique<fw::QtMessageService>();
    previousMessages_ = fw::SetMessageService(messages_.get());

    frame_ = std::make_unique<QMainWindow>();
    frame_->setWindowTitle(fw::ToQString(ProgramName()));
    frame_->setWindowIcon(fw::LoadIconResource(kIdrMainFrame));
    frame_->setCentralWidget(new QMdiArea);
    frame_->resize(1024, 768);
    frame_->show();
    return true;
}

int Kexal32App::Run() {
    return frame_ ? QApplication::exec() : 0;
}

int Kexal32App::End() {
    if (!started_) return 0;
    started_ = false;
    frame_.reset();
    if (messages_) {
        fw::SetMessageService(previousMessages_);
        messages_.reset();
    }
    if (kernelStarted_) {
        EndWolbyLib();
        EndQumarLib();
        EndZukorLib();
        EndKvtLib();
        EndBrixoLib();
        KexbaseEnd();
        kernelStarted_ = false;
    }
    fw::SetMessageCaption(CString());
    UnregisterProgramResources();
    runner_.Release();
    return 0;
}

int RunKexal32(int argc, char** argv) {
    QApplication application(argc, argv);
    Kexal32App app;
    int rc = app.Start() ? app.Run() : 1;
    const int end = app.End();
    return rc != 0 ? rc : end;
}
