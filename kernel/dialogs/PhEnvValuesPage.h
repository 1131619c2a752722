#pragma once
// The quantities page of the environment sheet (dialog 20162): the window over the value-class
// tree model. The model reads, writes and checks the classes; the page shows its tree, its texts
// and its colours, and hands the user's choices to it.

#include "framework/core/GdiObjects.h"
#include "framework/core/String.h"
#include "framework/gui/ImageList.h"
#include "framework/gui/PropertyPage.h"
#include "kernel/look/PhValclassPage.h"

namespace fw {
class ResourceModule;
} // namespace fw

class CDC;

// The icons of the tree: the root and a class.
inline constexpr unsigned IDI_VAL_ROOT = 20067;
inline constexpr unsigned IDI_VAL_CLASS = 20068;

// Mode flags of the page, set by the sheet's entry.
inline constexpr int PH_VALPAGE_EXPORT_ON_SAVE = 1; // saving the page's data exports the tree
inline constexpr int PH_VALPAGE_LOAD_ON_SHOW = 2;   // showing the page loads m_strFile

class CSetenvValuesPage final : public CPropertyPage {
public:
    CSetenvValuesPage() : CPropertyPage(IDD_SETENV_VALUES) {}

    int m_nFlags = 0;
    // The scheme to load when shown (a name in the program folder); empty asks for it.
    CString m_strFile;

    ph::ValclassTreeModel& Model() { return m_model; }

    // Scheme files: with a name, the file of that name in the program folder; without, the one
    // the user chooses (loading starts in the program folder, saving in the export folder). 0 for
    // a cancelled choice or a file that cannot be read (nothing changes, nothing is shown) or
    // written (the user is told, the old file stays). A load replaces the tree without reading
    // the shown texts back into the tree it replaces, and tells the user why a damaged scheme was
    // cut short.
    int Import(const char* name);
    int Export(const char* name);

    BOOL OnInitDialog() override;
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // The tree's selection is about to change: the shown texts go back into the class left, and
    // the new class's texts are shown.
    virtual void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    // Saving: the shown texts into the current class, the whole tree to the store, and with
    // PH_VALPAGE_EXPORT_ON_SAVE an export to a file the user chooses.
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    void FillTree();
    void AfterLoad();
    ph::ValFields ShownFields() const;
    void ShowFields(const ph::ValFields& fields);
    void RepaintButtons();
    void OnColorButton(UINT nID);
    void OnDefaultSetup();
    void OnFromFile();
    void OnToFile();

    ph::ValclassTreeModel m_model;
    CImageList m_images;
    CFont m_font;
};

// A colour button of the page: light grey without a colour; otherwise a one-pixel 3-D frame
// (reversed while pressed), the colour's circle at left + 6, top + 3 with a diameter of the height
// less 7, and the label right-aligned 4 pixels from the right, centred vertically.
void PaintValColorButton(CDC& dc, const RECT& rect, const COLORREF* color, const char* label,
                         bool pressed);

// The page's template and its tree icons.
void AddSetenvValuesTemplate(fw::ResourceModule& module);
