#pragma once
// The common graph: the selected curves of every time graph open in a presentation view, put
// into one new time graph in a window of its own. The graph belongs to no object file.

#include "framework/core/String.h"
#include "kernel/records/TimeTradaDoc.h"

#include <vector>

class CPhTimeGraph;
class CWinApp;

// Interval the common graph begins on: the week of the earliest source.
inline constexpr int64_t kCommonGraphInterval = 604800000;

// The time graphs with a selected value that presentation views show, walking the templates,
// their documents and each document's views in order (a graph in two views counts twice); with
// each its label: the document's node code, for a record "<node code>:<record number>". Either
// array may be null. The number of such views.
int CollectMarkedGraphs(const CWinApp& app, std::vector<CPhTimeGraph*>* graphs,
                        std::vector<CString>* labels);

// The common graph's document: its record and curve comments stay in the document, as there is
// no file to write them into.
class CCommonGraphDoc : public CTimeTradaDoc {
    DECLARE_DYNAMIC(CCommonGraphDoc)
public:
    CCommonGraphDoc();
    void SaveCmtsInPlace(const CPhPresentation& pres) override;

protected:
    void OnOpenPozn();
    DECLARE_MESSAGE_MAP()
};
