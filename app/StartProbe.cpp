/*
 * Takes the place of message boxes in a process test and appends what happens to a report file. A
 * timer polls for a visible main window; the first tick that finds one stops the timer, writes the
 * device types, templates and open documents, and queues the closing of the window. Messages may
 * come before or after that, so the lines stand in the order of the events.
 */
#include "app/StartProbe.h"

#include "framework/gui/DocTemplate.h"
#include "framework/gui/WinApp.h"
#include "framework/gui/Wnd.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"

#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kReportVariable = "KEXAL32_TEST_REPORT";
constexpr int kWatchMilliseconds = 20;

} // namespace

std::unique_ptr<StartProbe> StartProbe::FromEnvironment() {
    const char* path = std::getenv(kReportVariable);
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_unique<StartProbe>(path);
}

StartProbe::StartProbe(std::string reportPath)
    : reportPath_(std::move(reportPath)), watch_(std::make_unique<QTimer>()) {
    // The timer runs only once the message loop does, so the start step has made its windows.
    watch_->setInterval(kWatchMilliseconds);
    QObject::connect(watch_.get(), &QTimer::timeout, [this] {
        CWnd* main = AfxGetMainWnd();
        if (main == nullptr || main->m_hWnd == nullptr || !main->m_hWnd->isVisible()) return;
        // Stopped first, so that the report is written once even if a later step runs the event
        // loop.
        watch_->stop();
        ReportAndClose();
    });
    watch_->start();
}

// Defined here, where QTimer is a complete type, as the unique_ptr needs that to delete it.
StartProbe::~StartProbe() = default;

int StartProbe::Show(const CString& text, const CString& caption, unsigned style) {
    // One line a message: its line breaks written as "\n".
    std::string line = "message " + caption.ToUtf8() + "|";
    for (const char c : text.ToUtf8()) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    Write(line);
    const fw::MessageBoxLayout layout = fw::LayoutOfMessageBox(style);
    return layout.escapeButton ? layout.escapeButton : layout.defaultButton;
}

void StartProbe::Beep(unsigned) {}

void StartProbe::Write(const std::string& line) const {
    // Opened and closed at each call, so earlier lines are already in the file if the program ends
    // abruptly.
    std::ofstream report(reportPath_, std::ios::app);
    report << line << '\n';
}

void StartProbe::ReportAndClose() {
    Write("shown");
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        Write("type " + std::to_string(GetDeviceTypeViaIndex(i)->m_nTypeId));
    CWinApp* app = AfxGetApp();
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* tmpl = app->GetNextDocTemplate(pos);
        const auto* kexal = dynamic_cast<const CKexalDocTemplate*>(tmpl);
        // A template of another class is reported with type 0.
        Write("template " + std::to_string(kexal ? kexal->m_nDocType : 0) + " " +
              std::to_string(tmpl->GetResourceID()));
        for (POSITION doc = tmpl->GetFirstDocPosition(); doc;)
            Write("document " + tmpl->GetNextDoc(doc)->GetPathName().ToUtf8());
    }
    // As the user closes it, once this event is done.
    QTimer::singleShot(0, [] {
        // Looked up again, since the window may be gone by the time this runs.
        if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    });
}
