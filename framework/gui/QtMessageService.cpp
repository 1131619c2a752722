/*
 * Shows message boxes through QMessageBox and translates between the system's button ids and Qt's
 * standard buttons. Show has the style decoded into a layout, builds the box from it, runs it
 * modally and maps the clicked button back to an id. Whether Escape and the close box work follows
 * from the layout's escape button, where 0 means there is none; the box class, its window flags
 * and the final answer all depend on that value.
 */
#include "framework/gui/QtMessageService.h"

#include "framework/gui/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace fw {
namespace {

struct ButtonMap {
    int id;
    QMessageBox::StandardButton button;
};

// Read in both directions, so each id and each Qt button may stand here only once; a button
// missing here could be neither shown nor answered.
constexpr ButtonMap kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton StandardButtonOf(int id) {
    for (const ButtonMap& map : kButtons)
        if (map.id == id) return map.button;
    return QMessageBox::NoButton;
}

int IdOf(QMessageBox::StandardButton button) {
    for (const ButtonMap& map : kButtons)
        if (map.button == button) return map.id;
    return 0;
}

QMessageBox::Icon QtIconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// QMessageBox makes a No or Abort button the Escape button by itself; the system's boxes without
// Cancel ignore Escape and the close box instead.
class MessageBox final : public QMessageBox {
public:
    // With escapes false, both ways of dismissing the box without a button are swallowed: the
    // Escape key and a close request. Only a button then ends it.
    MessageBox(QWidget* parent, bool escapes) : QMessageBox(parent), escapes_(escapes) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!escapes_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapes_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool escapes_;
};

} // namespace

int QtMessageService::Show(const CString& text, const CString& caption, unsigned style) {
    const MessageBoxLayout layout = LayoutOfMessageBox(style);
    MessageBox box(QApplication::activeWindow(), layout.escapeButton != 0);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    // Plain text keeps Qt from detecting markup, so a message holding "<b>" shows those
    // characters.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QtIconOf(layout.icon));
    for (int id : layout.buttons) box.addButton(StandardButtonOf(id));
    box.setDefaultButton(StandardButtonOf(layout.defaultButton));
    if (layout.escapeButton) box.setEscapeButton(StandardButtonOf(layout.escapeButton));
    if (layout.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!layout.escapeButton) box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    box.setWindowModality(Qt::ApplicationModal);
    // Shown before exec, because raising and activating need a window that is already visible;
    // exec then runs the loop on the same box.
    if (layout.foreground) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // IdOf gives 0 for a button outside the table, so 0 means no answer in both cases and leads to
    // the fallback below.
    int id = clicked ? IdOf(box.standardButton(clicked)) : 0;
    // Closed some other way (the application quitting): the answer Escape would give.
    if (!id) id = layout.escapeButton ? layout.escapeButton : layout.defaultButton;
    return id;
}

void QtMessageService::Beep(unsigned) {
    QApplication::beep();
}

} // namespace fw
