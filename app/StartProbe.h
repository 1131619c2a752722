#pragma once
// For the program's process tests. With KEXAL32_TEST_REPORT naming a file, the program shows no
// message box: each message is written to that file and answered with its way out (Cancel, No,
// or the lone OK). As soon as the main window shows, the program writes what its start made (the
// device types in the kernel's table, the templates, the open documents) and closes the main
// window as its user would. Lines:
//
//     message <caption>|<text, its line breaks as "\n">
//     shown
//     type <device type number>
//     template <document-type number> <resource id>
//     document <path>

#include "framework/core/MessageService.h"

#include <memory>
#include <string>

class QTimer;

class StartProbe final : public fw::IMessageService {
public:
    // Null when the environment names no report file.
    static std::unique_ptr<StartProbe> FromEnvironment();

    explicit StartProbe(std::string reportPath);
    ~StartProbe() override;
    StartProbe(const StartProbe&) = delete;
    StartProbe& operator=(const StartProbe&) = delete;

    int Show(const CString& text, const CString& caption, unsigned style) override;
    void Beep(unsigned type) override;

private:
    void Write(const std::string& line) const;
    void ReportAndClose();

    std::string reportPath_;
    std::unique_ptr<QTimer> watch_;
};
