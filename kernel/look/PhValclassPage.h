#pragma once
// The quantities page of the environment sheet: the value-class tree as the user edits it. This is
// the page's model, kept apart from the widgets: the tree (a root "Reference" without a record and
// one item per class), the class being edited, the edit texts, the colour buttons' numbers, and
// the moves to and from the settings store and ".ksn" files.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/look/PhValClass.h"

#include <vector>

// Control ids of the page (dialog 20162).
inline constexpr int IDD_SETENV_VALUES = 20162;
inline constexpr int IDC_VAL_TREE = 21008;
inline constexpr int IDC_VAL_ID = 21009;
inline constexpr int IDC_VAL_NAME = 21010;
inline constexpr int IDC_VAL_UNIT = 21011;
inline constexpr int IDC_VAL_SCALE_NAME = 21012;
inline constexpr int IDC_VAL_SCALE_UNIT = 21013;
inline constexpr int IDC_VAL_COLOR1 = 21015; // to 21018
inline constexpr int IDC_VAL_SCALE_COLOR = 21019;
inline constexpr int IDC_VAL_LOCAL_NAME = 21020;
inline constexpr int IDC_VAL_COLOR_SPIN = 21022;
inline constexpr int IDC_VAL_STEP = 21033;
inline constexpr int IDC_VAL_DEFAULT = 21145;
inline constexpr int IDC_VAL_TO_FILE = 21148;
inline constexpr int IDC_VAL_FROM_FILE = 21149;

namespace ph {

// The texts of the page's edits and of the class id static.
struct ValFields {
    CString id, name, unit, localName, scaleName, scaleUnit, step;
};

class ValclassTreeModel final {
public:
    static constexpr int kRoot = -1;
    // Colour buttons 0-3 show colours, button 4 the scale colour.
    static constexpr int kScaleButton = 4;

    struct Item {
        VALCLASSID record;
        int parent; // index of the parent item, kRoot for a top-level class
        CString text;
    };

    // Rebuilds the tree from the store: each class's record with its inherited properties, its
    // text the last component of its id. Nothing is current afterwards.
    void FillViaIni();
    // Writes every class to the store (keys under "Values"; the "Class" lists are left alone).
    // A sub-class writes its scale name and colour only when the scale name differs from its
    // parent's, and its scale unit only when that differs.
    void FillIniViaTree() const;

    // Saving the page's data (leaving the page, or OK while it is shown): the shown texts are
    // read back into the current class and the whole tree is written to the store.
    void SaveData(const ValFields& shown);

    // Replaces the tree from a ".ksn" file; texts are whole ids. 0 when the file cannot be read
    // (tree unchanged). A list ended early at a depth that cannot be placed keeps the classes
    // before it and leaves the reason in LastError().
    int Import(const char* path);
    // Writes the tree to a ".ksn" file; 0 when it cannot be written.
    int Export(const char* path) const;
    // "Default setup": Import of "Default.ksn" in the program folder.
    int ImportDefault();
    const CString& LastError() const { return error_; }

    const std::vector<Item>& Items() const { return items_; }
    int Depth(int index) const;

    // Selecting an item (kRoot for the root): the shown texts are read back into the class being
    // edited, then the new class becomes current, the first colour is reset to 0 and the returned
    // texts are the ones to show.
    ValFields Select(int index, const ValFields& shown);
    int Current() const { return current_; }
    VALCLASSID* CurrentRecord();
    // The texts of the current class (all empty without one).
    ValFields Fields() const;
    // Reads the texts into the current class (cut to their fields; a step that does not read as
    // a number above 0 is 1.0).
    void ReadBack(const ValFields& shown);

    // The up-down position 0-3 picks the colours 4p+1 to 4p+4 for the four buttons.
    void SetColorPage(int position);
    int FirstColor() const { return firstColor_; }
    // The colour number of a button (1-16), 0 for the scale button.
    int ColorNumber(int button) const;
    // The colour a button edits, null without a current class or for a bad button.
    COLORREF* ButtonColor(int button);
    // The button's label: the quantity name and the colour number, or "Scale".
    CString ButtonLabel(int button) const;

private:
    std::vector<Item> items_;
    int current_ = kRoot;
    int firstColor_ = 0;
    CString error_;
};

} // namespace ph
