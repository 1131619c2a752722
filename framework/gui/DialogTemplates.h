#pragma once
// Dialog templates by id: a module registers, for each dialog id, its caption and a builder
// function that makes the controls (by id) and lays them out with Qt layouts. CDialog and
// CPropertyPage find the template along the resource chain.
//
//     fw::AddDialogTemplate(module, 20161, "Others", [](fw::DialogBuilder& b) {
//         auto* form = new QFormLayout;
//         form->addRow(b.Label("Company:"), b.Edit(21073));
//         b.SetLayout(form, /*okCancel=*/false);
//     });

#include "framework/core/Resources.h"
#include "framework/gui/Controls.h"

#include <QString>
#include <functional>
#include <memory>

class CDialog;
class QGroupBox;
class QLayout;
class QWidget;

namespace fw {

class DialogBuilder;
using DialogBuild = std::function<void(DialogBuilder&)>;

struct DialogTemplate {
    CString caption; // system text
    DialogBuild build;
};

// Caption in UTF-8, as source texts are written.
void AddDialogTemplate(ResourceModule& module, unsigned id, const char* captionUtf8,
                       DialogBuild build);
const DialogTemplate* FindDialogTemplate(unsigned id);

// Makes a dialog's controls: each call makes one control, owned by the dialog, with its id,
// and gives its widget for a layout. Texts are UTF-8 source literals.
class DialogBuilder {
public:
    DialogBuilder(CDialog& dialog, QWidget* area) : dialog_(dialog), area_(area) {}

    CDialog& Dialog() const { return dialog_; }
    QWidget* Area() const { return area_; }

    QWidget* Label(const char* text, DWORD style = SS_LEFT) {
        return Static(IDC_STATIC, text, style);
    }
    QWidget* Static(int id, const char* text, DWORD style = SS_LEFT);
    QWidget* Button(int id, const char* text, DWORD style = BS_PUSHBUTTON);
    QWidget* DefButton(int id, const char* text) { return Button(id, text, BS_DEFPUSHBUTTON); }
    QWidget* CheckBox(int id, const char* text) { return Button(id, text, BS_AUTOCHECKBOX); }
    // The first button of a group starts it (WS_GROUP).
    QWidget* Radio(int id, const char* text, bool firstOfGroup = false);
    QWidget* Edit(int id, DWORD style = ES_AUTOHSCROLL);
    QWidget* ListBox(int id, DWORD style);
    QWidget* ComboBox(int id, DWORD style);
    QWidget* Spin(int id, DWORD style = 0);
    QWidget* Progress(int id, DWORD style = 0);
    QWidget* Tree(int id, DWORD style);
    QWidget* ListCtrl(int id, DWORD style);
    // A frame with a title around a layout.
    QGroupBox* Group(const char* title, QLayout* content);
    // A row with the buttons at the right: OK (the default) and Cancel.
    QLayout* OkCancel(const char* okText = "OK", const char* cancelText = "Cancel");
    // The dialog's layout; with okCancel the OK/Cancel row goes below it.
    void SetLayout(QLayout* layout, bool okCancel = true);

private:
    QWidget* Adopt(std::unique_ptr<CWnd> control, BOOL created);

    CDialog& dialog_;
    QWidget* area_;
};

// The Qt text of a UTF-8 source literal as the system shows it (through the code page, so that
// what the user sees is what a CString can hold).
QString SourceText(const char* utf8);

} // namespace fw
