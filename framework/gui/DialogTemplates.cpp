/*
 * Registers dialog templates as resources of a module and makes the controls that a template's
 * builder function asks for. Each control maker takes the same path: it constructs the wrapper,
 * creates its window as a child of the dialog, then passes it to Adopt, which gives the wrapper to
 * the dialog and the bare widget to the caller. The caller puts these widgets into Qt layouts, and
 * SetLayout finally installs the outermost layout on the area widget.
 */
#include "framework/gui/DialogTemplates.h"

#include "framework/gui/CommonControls.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/QtText.h"
#include "framework/gui/TreeCtrl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fw {

void AddDialogTemplate(ResourceModule& module, unsigned id, const char* captionUtf8,
                       DialogBuild build) {
    // A null caption is stored as an empty one. The builder function is only kept here, not run.
    module.Add<DialogTemplate>(
        id, DialogTemplate{CString::FromUtf8(captionUtf8 ? captionUtf8 : ""), std::move(build)});
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    return FindResource<DialogTemplate>(id);
}

QString SourceText(const char* utf8) {
    return ToQString(CString::FromUtf8(utf8 ? utf8 : ""));
}

namespace {
// Each maker of a CWnd control adds these to the caller's style, so a template names only what is
// special to it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Empty because the Qt layout gives each control its place and size.
const RECT kNoRect{0, 0, 0, 0};
UINT Id(int id) {
    return static_cast<UINT>(id);
}
} // namespace

// The widget is read before the move, which leaves control empty. After a failed creation the
// wrapper is destroyed on return and the caller gets null.
QWidget* DialogBuilder::Adopt(std::unique_ptr<CWnd> control, BOOL created) {
    if (!created) return nullptr;
    QWidget* widget = control->GetSafeHwnd();
    dialog_.AdoptControl(std::move(control));
    return widget;
}

QWidget* DialogBuilder::Static(int id, const char* text, DWORD style) {
    auto control = std::make_unique<CStatic>();
    // Create runs in its own statement: within the call to Adopt, its order against the move of
    // control would not be fixed.
    const BOOL ok = control->Create(CString::FromUtf8(text ? text : ""), style | kChild, kNoRect,
                                    &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::Button(int id, const char* text, DWORD style) {
    auto control = std::make_unique<CButton>();
    const BOOL ok = control->Create(CString::FromUtf8(text ? text : ""),
                                    style | kChild | WS_TABSTOP, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::Radio(int id, const char* text, bool firstOfGroup) {
    // By the Windows rule a group runs up to the next WS_GROUP control, so calls with true, false,
    // false make one group of three.
    return Button(id, text, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0));
}

QWidget* DialogBuilder::Edit(int id, DWORD style) {
    auto control = std::make_unique<CEdit>();
    const BOOL ok =
        control->Create(style | kChild | WS_TABSTOP | WS_BORDER, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::ListBox(int id, DWORD style) {
    auto control = std::make_unique<CListBox>();
    const BOOL ok = control->Create(style | kChild | WS_TABSTOP, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::ComboBox(int id, DWORD style) {
    auto control = std::make_unique<CComboBox>();
    const BOOL ok = control->Create(style | kChild | WS_TABSTOP, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::Spin(int id, DWORD style) {
    auto control = std::make_unique<CSpinButtonCtrl>();
    const BOOL ok = control->Create(style | kChild, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::Progress(int id, DWORD style) {
    auto control = std::make_unique<CProgressCtrl>();
    const BOOL ok = control->Create(style | kChild, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::Tree(int id, DWORD style) {
    auto control = std::make_unique<CTreeCtrl>();
    const BOOL ok = control->Create(style | kChild | WS_TABSTOP, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QWidget* DialogBuilder::ListCtrl(int id, DWORD style) {
    auto control = std::make_unique<CListCtrl>();
    const BOOL ok = control->Create(style | kChild | WS_TABSTOP, kNoRect, &dialog_, Id(id));
    return Adopt(std::move(control), ok);
}

QGroupBox* DialogBuilder::Group(const char* title, QLayout* content) {
    // setLayout moves the widgets already in content into the box.
    auto* box = new QGroupBox(SourceText(title), area_);
    box->setLayout(content);
    return box;
}

QLayout* DialogBuilder::OkCancel(const char* okText, const char* cancelText) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(DefButton(IDOK, okText));
    row->addWidget(Button(IDCANCEL, cancelText));
    return row;
}

void DialogBuilder::SetLayout(QLayout* layout, bool okCancel) {
    if (!okCancel) {
        area_->setLayout(layout);
        return;
    }
    // A Qt widget keeps the first layout it is given, so both parts must be joined in one column
    // before it is installed.
    auto* column = new QVBoxLayout;
    column->addLayout(layout);
    column->addLayout(OkCancel());
    area_->setLayout(column);
}

} // namespace fw
