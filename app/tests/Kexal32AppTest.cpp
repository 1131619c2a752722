#include "app/Kexal32App.h"

#include "framework/core/MessageService.h"
#include "framework/core/ProcessLock.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/KexbaseLib.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Points the runtime folder (where the running marker lives) at a folder of the test's own.
class RuntimeFolder {
public:
    RuntimeFolder() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
    }
    ~RuntimeFolder() {
        if (hadOld_)
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    fw::test::TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

// Closes the main window as soon as it is shown; fails after a deadline (and closes it then too).
void CloseWhenShown(QMainWindow* frame, bool& wasShown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=, &wasShown] {
        const bool shown =
            frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed();
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (!shown && !late) return;
        timer->stop();
        timer->deleteLater();
        wasShown = shown;
        if (late && !shown) ADD_FAILURE() << "the main window was not shown in time";
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    timer->start();
}

TEST(Kexal32App, MainWindowOpensAndTheProgramEndsCleanlyWhenItCloses) {
    RuntimeFolder runtime;
    const std::string userNumeric = std::setlocale(LC_NUMERIC, nullptr);
    fw::IMessageService* testMessages = fw::GetMessageService();
    {
        Kexal32App app;
        ASSERT_TRUE(app.Start());
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");
        EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner"));
        // The program's module first, the kernel's behind it.
        const auto order = fw::ResourceSearchOrder();
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0]->Name(), "Kexal32");
        EXPECT_NE(fw::FindResourceModule(kKexbaseModule), nullptr);
        CString days; // a kernel string, reached through the chain
        EXPECT_TRUE(LoadString(days, 21876));
        EXPECT_EQ(days, "Su|Mo|Tu|We|Th|Fr|Sa");
        EXPECT_NE(fw::GetMessageService(), testMessages);
        EXPECT_EQ(fw::GetMessageCaption(), "Kexal32");

        QMainWindow* frame = app.MainWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(qobject_cast<QMdiArea*>(frame->centralWidget()), nullptr);
        EXPECT_EQ(frame->windowTitle(), "Kexal32");
        EXPECT_FALSE(frame->windowIcon().isNull());

        bool wasShown = false;
        CloseWhenShown(frame, wasShown);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(wasShown);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(app.End(), 0);

        EXPECT_EQ(app.MainWindow(), nullptr);
        EXPECT_FALSE(fw::ProcessLock::IsHeld("KexalRunner"));
        EXPECT_EQ(fw::FindResourceModule("Kexal32"), nullptr);
        EXPECT_EQ(fw::FindResourceModule(kKexbaseModule), nullptr);
        EXPECT_EQ(fw::GetMessageService(), testMessages);
        EXPECT_EQ(app.End(), 0); // a second end does nothing
    }
    std::setlocale(LC_NUMERIC, userNumeric.c_str());
}

TEST(Kexal32App, ASecondInstanceStartsWhileTheFirstRuns) {
    RuntimeFolder runtime;
    fw::ProcessLock first;
    ASSERT_TRUE(first.Acquire("KexalRunner"));
    const std::string userNumeric = std::setlocale(LC_NUMERIC, nullptr);
    {
        Kexal32App app;
        EXPECT_TRUE(app.Start());
        EXPECT_NE(app.MainWindow(), nullptr);
        // Ending without the loop (a failed start ends this way too) undoes every step.
        EXPECT_EQ(app.End(), 0);
        EXPECT_EQ(fw::FindResourceModule("Kexal32"), nullptr);
    }
    EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner")); // the first instance's marker stays
    std::setlocale(LC_NUMERIC, userNumeric.c_str());
}

} // namespace
