#pragma once
// CPhCommentsDlg: the curve comments dialog (template 20104, "Curve comments"). The labels (curve
// or channel names) stand read-only beside the comments, one line each; the comment edit is made
// at run time in the place of static 21101 and keeps the label edit scrolled with it. "Save"
// copies line i into comment buffer i (at most 31 characters); "Cancel" changes nothing.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Controls.h"
#include "framework/gui/Dialog.h"

#include <span>
#include <vector>

class CObArray;
class CPhValue;

inline constexpr UINT IDD_PH_COMMENTS = 20104;
inline constexpr int IDC_PH_CMT_EDIT = 21099;   // the comments, made at run time
inline constexpr int IDC_PH_CMT_LABELS = 21100; // the labels, read-only
inline constexpr int IDC_PH_CMT_PLACE = 21101;  // where the comment edit goes
// A comment buffer: 31 characters and the terminating zero.
inline constexpr int kPhCommentSize = 32;
inline constexpr int kPhCommentChars = kPhCommentSize - 1;
// Values with this flag take no comment.
inline constexpr DWORD PH_VAL_NOCOMMENT = 0x10000;

// Registers template 20104 in the kernel's module.
void AddPhCommentsTemplate(fw::ResourceModule& module);

// The comment edit: Enter moves the caret to the start of the next line (no line break), and a
// line of 31 or more characters takes no further character (Backspace and the editing keys
// still work).
class CPhCommentEdit final : public CEdit {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

class CPhCommentsDlg : public CDialog {
public:
    // `buffers` are the caller's comment buffers of kPhCommentSize bytes each.
    CPhCommentsDlg(std::vector<CString> labels, std::vector<char*> buffers,
                   CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // "Save": the lines into the buffers, then IDOK.
    void OnOK() override;

    CPhCommentEdit& GetCommentEdit() { return m_wndComments; }

protected:
    void OnCommentScroll();

    DECLARE_MESSAGE_MAP()

private:
    std::vector<CString> m_labels;
    std::vector<char*> m_buffers;
    CPhCommentEdit m_wndComments;
};

// The comments of the presentation's values that take one (no flag 0x10000; bit sets only with
// `all` non-zero): labels their names, buffers their comments. 1 when saved, 2 when cancelled.
int EditGraphPozn(CObArray* values, int all);
// The same dialog over a caller's labels and 32-byte comment buffers (one per label).
int EditSettingsPozn(std::span<const CString> labels, std::span<char* const> buffers);

namespace ph {
// The values EditGraphPozn lists, in list order.
std::vector<CPhValue*> CommentedValues(const CObArray* values, int all);
// A label or comment as one line of the edits: at most `max` characters, line breaks as blanks.
CString CommentLine(const char* text, int max);
} // namespace ph
