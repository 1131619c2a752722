#pragma once
// CHistogramDlg: the "Occurrence rate" dialog (template 20108) of a time record view: which
// quantities of the time graph go into an occurrence histogram, with the class width and
// whether the axis keeps only the occupied classes. The quantities are chosen by value class:
// the classes are those of the graph's values that the value-class table knows.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"

#include <vector>

class CPhPresentation;

inline constexpr UINT IDD_TRADA_HISTOGRAM = 20108;
inline constexpr int IDC_HISTO_CLASSES = 21034;
inline constexpr int IDC_HISTO_QUANTITIES = 21035;
inline constexpr int IDC_HISTO_STEP = 21036;
inline constexpr int IDC_HISTO_AUTORANGE = 21037;

// Registers template 20108 in the kernel's module.
void AddHistogramTemplate(fw::ResourceModule& module);

namespace kex {

// The distinct value classes of the presentation's values in the order of their first value
// (class ids compared exactly).
std::vector<CString> DistinctValueClasses(const CPhPresentation& pres);
// The indexes of the values whose class belongs to `classId` (IsEqualValClass).
std::vector<int> ValuesOfClass(const CPhPresentation& pres, const char* classId);
// The class width typed: the leading number, 1.0 when there is none.
float ParseHistoStep(const CString& text);

} // namespace kex

class CHistogramDlg : public CDialog {
public:
    explicit CHistogramDlg(const CPhPresentation& graph, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // "Create": the chosen quantities, the width and the range flag.
    void OnOK() override;

    // The results of "Create".
    std::vector<int> m_indexes;
    float m_fStep = 1.0f;
    int m_bCut = 0;

    // The class ids listed, in list order.
    const std::vector<CString>& GetListedClasses() const { return m_classes; }

protected:
    void OnClassChange();
    void OnQuantityChange();
    DECLARE_MESSAGE_MAP()

private:
    void ShowClass(int item);

    const CPhPresentation& m_graph;
    std::vector<CString> m_classes;
};
