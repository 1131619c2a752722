/*
 * Checks the path of a message box from its style bits to the button id that is returned.
 * LayoutOfMessageBox turns a style into buttons, default, Escape answer and icon, and the later
 * tests rely on those same rules. AfxMessageBox, ShowMessage and MessageBeep go to one service
 * installed for the whole process; ScriptedMessages puts itself there while it lives and restores
 * the one before it. Tests that change the service or the caption must therefore put them back.
 * The Qt service is called directly, with a timer that works the modal box from inside its event
 * loop.
 */
#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/gui/QtMessageService.h"
#include "framework/gui/QtText.h"
#include "framework/gui/Wnd.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using fw::MessageIcon;
using fw::test::ScriptedMessages;

struct LayoutCase {
    unsigned style;
    std::vector<int> buttons;
    int defaultButton;
    // 0 means that Escape has no answer, as in boxes with neither a Cancel button nor a lone OK.
    int escapeButton;
    MessageIcon icon;
};

// MB_DEFBUTTONn picks the n-th button of the row, so Yes/No/Cancel with MB_DEFBUTTON2 gives IDNO.
// A number past the end falls back to the first button: Yes/No with MB_DEFBUTTON3 gives IDYES. A
// lone OK is also the Escape answer, and an unknown button set is treated like MB_OK.
const LayoutCase kLayouts[] = {
    {MB_OK, {IDOK}, IDOK, IDOK, MessageIcon::None},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL, MessageIcon::None},
    {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONHAND,
     {IDOK, IDCANCEL},
     IDCANCEL,
     IDCANCEL,
     MessageIcon::Stop},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
     {IDABORT, IDRETRY, IDIGNORE},
     IDIGNORE,
     0,
     MessageIcon::None},
    {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
     {IDYES, IDNO, IDCANCEL},
     IDNO,
     IDCANCEL,
     MessageIcon::Question},
    {MB_YESNO, {IDYES, IDNO}, IDYES, 0, MessageIcon::None},
    {0x24, {IDYES, IDNO}, IDYES, 0, MessageIcon::Question}, // the plug-ins' questions
    {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0, MessageIcon::None}, // past the last
    {MB_RETRYCANCEL | MB_ICONEXCLAMATION,
     {IDRETRY, IDCANCEL},
     IDRETRY,
     IDCANCEL,
     MessageIcon::Warning},
    {MB_OK | MB_ICONASTERISK | MB_DEFBUTTON2, {IDOK}, IDOK, IDOK, MessageIcon::Information},
    {0x7 | 0x50, {IDOK}, IDOK, IDOK, MessageIcon::None}, // unknown buttons and icon
};

TEST(MessageBoxLayout, EachStyleGivesItsButtonsDefaultEscapeAndIcon) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        const fw::MessageBoxLayout layout = fw::LayoutOfMessageBox(c.style);
        EXPECT_EQ(layout.buttons, c.buttons);
        EXPECT_EQ(layout.defaultButton, c.defaultButton);
        EXPECT_EQ(layout.escapeButton, c.escapeButton);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_FALSE(layout.topmost);
    }
    // Both MB_TOPMOST and MB_SYSTEMMODAL raise the box above other windows, while MB_TASKMODAL
    // does not.
    EXPECT_TRUE(fw::LayoutOfMessageBox(MB_OK | MB_TOPMOST).topmost);
    EXPECT_TRUE(fw::LayoutOfMessageBox(MB_OK | MB_SYSTEMMODAL).topmost);
    EXPECT_FALSE(fw::LayoutOfMessageBox(MB_OK | MB_TASKMODAL).topmost);
    EXPECT_TRUE(fw::LayoutOfMessageBox(MB_YESNO | MB_SETFOREGROUND).foreground);
}

TEST(ScriptedMessages, RecordsEveryMessageAndGivesTheQueuedAnswers) {
    fw::RegisterResourceModule("TestMessages").AddString(900201, "Zařízení nebylo nalezeno");
    fw::SetMessageCaption(CString::FromUtf8("Kexal32"));
    {
        ScriptedMessages messages;
        // Answers from several calls join one queue and are used up in order: IDNO for the first
        // box, IDCANCEL for the second, IDOK for the third.
        messages.Answer({IDNO, IDCANCEL});
        messages.Answer(IDOK);
        EXPECT_EQ(AfxMessageBox("Continue ?", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(AfxMessageBox(900201, MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(fw::ShowMessage("Can't open COM1", "Communication", MB_OK), IDOK);
        EXPECT_EQ(messages.PendingAnswers(), 0u);

        ASSERT_EQ(messages.Count(), 3u);
        const auto& all = messages.Messages();
        // AfxMessageBox takes no caption, so the one set by SetMessageCaption is shown.
        // ShowMessage carries its own.
        EXPECT_EQ(all[0].CaptionUtf8(), "Kexal32");
        EXPECT_EQ(all[0].TextUtf8(), "Continue ?");
        EXPECT_EQ(all[0].style, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(all[0].answer, IDNO);
        EXPECT_EQ(all[1].TextUtf8(), "Zařízení nebylo nalezeno");
        // The resource was registered as UTF-8, but the message holds code-page text, where \xF8
        // and \xED each stand for one letter. TextUtf8 converts it back.
        EXPECT_EQ(all[1].text, CString("Za\xF8\xEDzen\xED nebylo nalezeno"));
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
        EXPECT_EQ(messages.Last().TextUtf8(), "Can't open COM1");
    }
    // The module and the caption outlive the scripted service, so they are removed by hand to keep
    // them out of later tests.
    fw::UnregisterResourceModule("TestMessages");
    fw::SetMessageCaption(CString());
}

TEST(ScriptedMessages, MissingStringIdShowsAClearText) {
    ScriptedMessages messages;
    messages.Answer(IDOK);
    EXPECT_EQ(AfxMessageBox(900299u), IDOK);
    // A missing string does not suppress the box: the text names the id that was looked for, and
    // the answer is still taken from the queue.
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't find resource string 900299");
}

TEST(ScriptedMessages, FaultsOfTheScriptFailTheTest) {
    {
        ScriptedMessages messages;
        int answer = 0;
        // No answer queued: the test fails at once and the box's Escape answer is given.
        EXPECT_NONFATAL_FAILURE(answer = fw::ShowMessage("Lost?", "Device", MB_YESNOCANCEL),
                                "unexpected message (no answer queued): caption \"Device\"");
        EXPECT_EQ(answer, IDCANCEL);
        // No Escape in a Yes/No box: its default button.
        EXPECT_NONFATAL_FAILURE(answer = fw::ShowMessage("Q", "C", MB_YESNO | MB_DEFBUTTON2),
                                "unexpected message");
        // The fallback follows the layout: the Escape answer if there is one, else the default
        // button, which MB_DEFBUTTON2 makes IDNO here.
        EXPECT_EQ(answer, IDNO);

        // An answer that the box does not offer.
        messages.Answer(IDYES);
        EXPECT_NONFATAL_FAILURE(fw::ShowMessage("Only OK", "C", MB_OK),
                                "queued answer 6 is not a button");
        // Messages are recorded even when the script does not fit: two had no answer and one had
        // an answer it does not offer.
        EXPECT_EQ(messages.Count(), 3u);
    }
    // Answers never asked for.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages messages;
            messages.Answer({IDOK, IDOK});
            fw::ShowMessage("one", "C", MB_OK);
        },
        "1 queued message answer(s) were never asked for");
}

TEST(ScriptedMessages, RestoresThePreviousServiceAndWorksWithoutAny) {
    fw::IMessageService* outer = fw::GetMessageService();
    {
        ScriptedMessages inner;
        EXPECT_EQ(fw::GetMessageService(), &inner);
        inner.Answer(IDRETRY);
        EXPECT_EQ(fw::ShowMessage("t", "c", MB_RETRYCANCEL), IDRETRY);
    }
    EXPECT_EQ(fw::GetMessageService(), outer);

    // Without a service a message goes to stderr and the default button answers.
    fw::IMessageService* previous = fw::SetMessageService(nullptr);
    EXPECT_EQ(previous, outer);
    // The default comes from the same layout rules, so MB_DEFBUTTON2 on a Yes/No box answers IDNO
    // without anybody being asked.
    EXPECT_EQ(fw::ShowMessage("t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(fw::ShowMessage("t", "c", MB_OK), IDOK);
    // Every later message in the process goes through this pointer, so the service has to be put
    // back.
    fw::SetMessageService(previous);
}

TEST(ScriptedMessages, BeepsAreRecordedAndNeedNoAnswer) {
    ScriptedMessages messages;
    MessageBeep(MB_OK);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(messages.Beeps(), (std::vector<unsigned>{MB_OK, MB_ICONEXCLAMATION}));
    EXPECT_EQ(messages.Count(), 0u);
    messages.Clear();
    EXPECT_TRUE(messages.Beeps().empty());

    // Without a service the platform beeps.
    fw::IMessageService* previous = fw::SetMessageService(nullptr);
    EXPECT_TRUE(MessageBeep(MB_OK));
    fw::SetMessageService(previous);
    // The scripted object is still alive but was not installed at that moment, so the beep must
    // not appear in its record.
    EXPECT_TRUE(messages.Beeps().empty());
}

// Runs `handle` on the message box as soon as it is open; fails and closes it after a deadline.
void WhenBoxOpens(std::function<void(QMessageBox*)> handle) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // On the heap because it must outlive this function: the box opens only after the function has
    // returned. The timer deletes itself on both ways out.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Everything is captured by value, since the parameters and locals are gone when the timer
    // first fires.
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, handle] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            // Stopped before `handle` runs, so that events processed inside it cannot start it a
            // second time on the same box.
            timer->stop();
            timer->deleteLater();
            handle(box);
        } else if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the message box did not open";
        }
    });
    timer->start();
}

struct QtCase {
    unsigned style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
    int escapeAnswer; // 0: Escape leaves the box open
};

TEST(QtMessageService, ShowsTheStyleAndAnswersWithTheButtonId) {
    const QtCase cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, IDOK},
        {MB_OKCANCEL | MB_ICONHAND, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Critical, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::Question, 0},
        {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort,
         QMessageBox::Warning, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONINFORMATION,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::Information, IDCANCEL},
    };
    fw::QtMessageService service;
    for (const QtCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        bool stayedOpen = false;
        // Has to be set up before Show, which blocks until the box is closed. The captured
        // references stay valid during that time because the loop body is still waiting.
        WhenBoxOpens([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Měření"));
            EXPECT_EQ(box->text(), QString::fromUtf8("Uložit změny?"));
            EXPECT_EQ(box->standardButtons(), c.buttons);
            // QMessageBox gives its default as a button widget; standardButton() maps it back to
            // the enum value used in the table.
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            EXPECT_EQ(box->icon(), c.icon);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            box->close(); // the window's close box behaves like Escape
            stayedOpen = box->isVisible();
            // A box without an Escape answer ignores both the key and close(). Its default button
            // is then clicked, or Show would never return.
            if (stayedOpen) box->defaultButton()->click();
        });
        const int answer = service.Show(fw::FromQString(QString::fromUtf8("Uložit změny?")),
                                        fw::FromQString(QString::fromUtf8("Měření")), c.style);
        if (c.escapeAnswer) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(answer, c.escapeAnswer);
        } else {
            EXPECT_TRUE(stayedOpen);
            // The click above decides this answer. The Yes/No case with MB_DEFBUTTON2 has No as
            // its default and so returns IDNO.
            EXPECT_EQ(answer, fw::LayoutOfMessageBox(c.style).defaultButton);
        }
    }
}

} // namespace
