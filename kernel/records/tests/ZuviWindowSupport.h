#pragma once
// The object window for tests: the object template (object document, record frame, object
// view) and the report template, the texts, dialogs, menu and icons of the object window, object
// files opened in their windows, commands sent through the main frame as its menus send them
// and the update pass that enables and checks them.

#include "framework/gui/Menu.h"
#include "framework/tests/CmdUIProbe.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/NewObjectDlg.h"
#include "kernel/records/ObjectIcons.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/ReportFrame.h"
#include "kernel/records/TradaFrame.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/ZuviView.h"
#include "kernel/records/tests/ZuviTestSupport.h"
#include "kernel/view/PhReportView.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace zuvitest {

class ZuviWindowTest : public ZuviTest {
protected:
    void SetUp() override {
        ZuviTest::SetUp();
        fw::ResourceModule& module = *fw::FindResourceModule("ZuviTest");
        module.AddStrings(ZuviEditStrings());
        module.AddStrings(TraseDlgStrings());
        module.AddStrings(TradaRecordStrings());
        module.AddStrings(PhReportStrings());
        AddNewObjectTemplates(module);
        AddObjectMenu(module);
        AddObjectIcons(module);
        AddTraseDlgTemplate(module);
        InitPfFile();
        fw::RegisterClasses({RUNTIME_CLASS(CZuviView), RUNTIME_CLASS(CTradaFrame),
                             RUNTIME_CLASS(CPhReportDoc), RUNTIME_CLASS(CReportFrame),
                             RUNTIME_CLASS(CPhReportView)});
        object_ = new CKexalDocTemplate(IDR_KEXAL_OBJECT, RUNTIME_CLASS(CZuviDoc),
                                        RUNTIME_CLASS(CTradaFrame), RUNTIME_CLASS(CZuviView),
                                        KEXAL_DOCTYPE_OBJECT);
        app_->AddDocTemplate(object_);
        report_ = new CKexalDocTemplate(IDR_KEXAL_REPORT, RUNTIME_CLASS(CPhReportDoc),
                                        RUNTIME_CLASS(CReportFrame), RUNTIME_CLASS(CPhReportView),
                                        KEXAL_DOCTYPE_REPORT);
        app_->AddDocTemplate(report_);
        app_->m_pMainWnd->MoveWindow(0, 0, 900, 700);
        app_->m_pMainWnd->ShowWindow(SW_SHOW);
    }

    // The object file opened in a window of its own; the window owns the document.
    CZuviDoc* OpenWindow(const char* name = "4711") {
        auto* doc = dynamic_cast<CZuviDoc*>(object_->OpenDocumentFile(Path(name).c_str()));
        EXPECT_NE(doc, nullptr);
        if (doc) {
            if (CFrameWnd* frame = View(*doc)->GetParentFrame()) frame->MoveWindow(0, 0, 600, 500);
        }
        Settle();
        return doc;
    }
    static CZuviView* View(CZuviDoc& doc) { return dynamic_cast<CZuviView*>(doc.GetDefView()); }

    // Lets the windows show and lay themselves out.
    static void Settle() {
        QDeadlineTimer deadline(50);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A command through the main frame, as a menu sends it to the active window.
    BOOL Command(UINT id) { return app_->m_pMainWnd->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    // The update pass of a command through the main frame: whether it is enabled, and checked.
    bool IsEnabled(UINT id) {
        fw::test::CmdUIProbe ui;
        Probe(ui, id);
        return ui.enabled;
    }
    int CheckOf(UINT id) {
        fw::test::CmdUIProbe ui;
        Probe(ui, id);
        return ui.checked;
    }
    void Probe(fw::test::CmdUIProbe& ui, UINT id) {
        ui.m_nID = id;
        ui.DoUpdate(app_->m_pMainWnd, TRUE);
    }
    // Selects exactly the entries of these names.
    static void Select(CZuviDoc& doc, std::initializer_list<const char*> names) {
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            CEmeItem* item = doc.GetEme(i);
            item->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
            for (const char* name : names)
                if (std::strcmp(item->GetName(), name) == 0) item->m_wFlags |= EMEF_SELECTED;
        }
        if (CZuviView* view = View(doc)) view->SetTreeFromEmes();
    }
    // A heading of that name below the entry at index `parent`, written into the file.
    static void AddHeading(CZuviDoc& doc, const char* name, int parent) {
        auto* item = new CEmeItem;
        item->m_wFlags = EMEF_HEADING;
        item->m_dwIcon = EME_ICON_HEADING;
        item->SetName(name);
        item->CreateWorkName();
        doc.AddNewEmeItem(item, parent);
        doc.SecureData();
    }
    // The (name, depth) pairs of the entry list.
    static std::vector<std::pair<std::string, int>> Tree(const CZuviDoc& doc) {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < doc.GetEmeCount(); ++i)
            out.emplace_back(doc.GetEme(i)->GetName(), doc.GetEme(i)->m_nDepth);
        return out;
    }

    CKexalDocTemplate* object_ = nullptr;
    CKexalDocTemplate* report_ = nullptr;
};

} // namespace zuvitest
