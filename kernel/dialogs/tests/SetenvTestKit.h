#pragma once
// What the environment sheet's tests share: a program folder and an export folder of their own,
// the settings in memory with a small class tree, the sheet's templates and texts, the scripted
// message and file, font, colour and print dialogs, the module's colours, fonts and printer
// setups put back at the end, and the sheet run by SetEnvrt with steps from the event loop.

#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhProfile.h"
#include "kernel/dialogs/PhPrintTitlesDlg.h"
#include "kernel/dialogs/PhSetenvSheet.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhKsnFile.h"
#include "kernel/look/PhPrintHeader.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace setenv_test {

using fw::test::Click;

inline std::string ClassKey(const char* relative) {
    return std::string(PH_PROFILE_KEY) + "Values" + (*relative ? "\\" : "") + relative;
}

inline void StoreClassValue(const char* key, const char* name, const char* text) {
    ASSERT_EQ(RegisterString(PH_ROOT_USER, ClassKey(key).c_str(), name, text), 1);
}

// A value of a class key, "<missing>" when there is none.
inline std::string StoredClassValue(const char* key, const char* name) {
    CString text;
    if (!GetRegString(PH_ROOT_USER, ClassKey(key).c_str(), name, text)) return "<missing>";
    return text.str();
}

// A profile value, "<missing>" when there is none.
inline std::string StoredText(const char* section, const char* name) {
    return PhGetProfileString(section, name, "<missing>").str();
}

// The file-size limit of the process lowered for a scope, as a full disk would stop a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fw::ReplaceFileContents(fw::FromFsPath(path), bytes.data(), bytes.size());
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    return fw::ReadWholeFile(fw::FromFsPath(path));
}

class SetenvFixture : public ::testing::Test {
protected:
    SetenvFixture() {
        AddSetenvTemplates(*module_);
        AddPhPrintTitlesTemplate(*module_);
        (*module_).AddStrings(PhEnvSheetStrings());
        (*module_).AddStrings(PhFileFilterStrings());
        (*module_).AddStrings(PhPrintHeaderStrings());
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        savedColors_ = GetPhColorSettings();
        savedFonts_ = GetPhFontSettings();
        InitDevModes();
    }
    ~SetenvFixture() override {
        GetPhColorSettings() = savedColors_;
        GetPhFontSettings() = savedFonts_;
        ReleaseDevModes();
        for (int k = 0; k < PH_PRINTER_KINDS; ++k) GetDevSetup(k).margins = {};
        if (oldConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    void SetUp() override {
        const std::string key = std::string(PH_PROFILE_KEY) + "Globals";
        ASSERT_EQ(RegisterString(PH_ROOT_MACHINE, key.c_str(), "Executable",
                                 fw::FromFsPath(program_.Path())),
                  1);
        ASSERT_EQ(PhWriteProfileString("Paths", "Default Export", fw::FromFsPath(export_.Path())),
                  1);
    }

    // Power (P, W, scale kW in k, step 0.25, colour 9 green) with Cin (own scale kvar) and Lin
    // (its parent's scale); Volt (U, step 0.04).
    void StoreClasses() {
        StoreClassValue("", "Class1", "Power");
        StoreClassValue("", "Class2", "Volt");
        StoreClassValue("Power", "Name", "P");
        StoreClassValue("Power", "Unit", "W");
        StoreClassValue("Power", "Scale name", "kW");
        StoreClassValue("Power", "Scale unit", "k");
        StoreClassValue("Power", "Histo step", "0.25");
        StoreClassValue("Power", "Color9", "00FF00");
        StoreClassValue("Power", "Class1", "Cin");
        StoreClassValue("Power", "Class2", "Lin");
        StoreClassValue("Power\\Cin", "Name", "Pc");
        StoreClassValue("Power\\Cin", "Scale name", "kvar");
        StoreClassValue("Power\\Lin", "Name", "Pl");
        StoreClassValue("Volt", "Name", "U");
        StoreClassValue("Volt", "Histo step", "0.04");
    }

    // The stored classes as a scheme file in the program folder.
    void WriteDefaultScheme() {
        ph::ValclassTreeModel model;
        model.FillViaIni();
        ASSERT_EQ(model.Export(fw::FromFsPath(program_.File("Default.ksn"))), 1);
    }

    // Runs SetEnvrt(mode) with the steps on the open sheet, one per turn of the event loop.
    INT_PTR Run(int mode, std::deque<std::function<void()>> steps) {
        return fw::test::RunModal([mode] { return SetEnvrt(mode); }, std::move(steps));
    }

    // The sheet that is up.
    static CWnd& Sheet() {
        static CWnd none;
        CWnd* sheet = CWnd::FromHandle(QApplication::activeModalWidget());
        EXPECT_NE(sheet, nullptr);
        return sheet ? *sheet : none;
    }
    static QTabWidget* Tabs() {
        auto* tabs =
            Sheet().GetSafeHwnd() ? Sheet().GetSafeHwnd()->findChild<QTabWidget*>() : nullptr;
        EXPECT_NE(tabs, nullptr);
        return tabs;
    }
    // Chooses a tab as the user does; false when the sheet kept the page it was on.
    static bool ShowTab(int index) {
        QTabWidget* tabs = Tabs();
        if (!tabs) return false;
        tabs->setCurrentIndex(index);
        return tabs->currentIndex() == index;
    }
    static CString Text(int id) {
        CString text;
        Sheet().GetDlgItemText(id, text);
        return text;
    }
    static void Type(int id, const char* text) { Sheet().SetDlgItemText(id, text); }

    static CTreeCtrl* Tree() {
        auto* tree = dynamic_cast<CTreeCtrl*>(Sheet().GetDlgItem(IDC_VAL_TREE));
        EXPECT_NE(tree, nullptr);
        return tree;
    }
    // The tree as (depth, text) in tree order, the root at depth 0.
    static std::vector<std::pair<int, std::string>> TreeShape() {
        std::vector<std::pair<int, std::string>> shape;
        CTreeCtrl* tree = Tree();
        if (!tree) return shape;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                shape.emplace_back(depth, tree->GetItemText(item).str());
                walk(tree->GetChildItem(item), depth + 1);
            }
        };
        walk(tree->GetRootItem(), 0);
        return shape;
    }
    // The item of that text (depth first), null when there is none.
    static HTREEITEM Item(const char* text) {
        CTreeCtrl* tree = Tree();
        if (!tree) return nullptr;
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                if (tree->GetItemText(item).str() == text) return item;
                if (HTREEITEM found = find(tree->GetChildItem(item))) return found;
            }
            return nullptr;
        };
        HTREEITEM item = find(tree->GetRootItem());
        EXPECT_NE(item, nullptr) << "no tree item " << text;
        return item;
    }
    static void Select(const char* text) {
        HTREEITEM item = Item(text);
        if (item) Tree()->SelectItem(item);
    }

    fw::test::MemorySettings settings_;
    fw::test::TempDir program_;
    fw::test::TempDir export_;
    fw::test::TempDir config_;
    fw::test::TemplateModule module_{"SetenvTest"};
    fw::test::ScriptedMessages messages_;
    fw::test::ScriptedDialogs dialogs_;

private:
    std::optional<std::string> oldConfig_;
    PhColorSettings savedColors_;
    PhFontSettings savedFonts_;
};

} // namespace setenv_test
