// The object window's tree of 10,000 entries (depths 0 to 5, four icons) built from the entry
// list, shown on the offscreen platform:
//   BM_SetEmesToTree: the object view's build (image list with one image per entry, items with
//     their texts, boxes, bold roots, expanded).
//   BM_TreeInsertPlain: the physical baseline, the same texts and states under the same parents
//     inserted with CTreeCtrl::InsertItem into a tree of the same size, one image for all.
// Target: within 1.5x.
#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/gui/View.h"
#include "framework/gui/Wnd.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ObjectIcons.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviView.h"
#include "kernel/records/ZuviViewRules.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10'000;
constexpr int kWidth = 600;
constexpr int kHeight = 800;
constexpr DWORD kIcons[] = {EME_ICON_RECORDS, EME_ICON_DEVICES, EME_ICON_DEVICE, EME_ICON_RECORD};

void Prepare() {
    static const bool once = [] {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CZuviDoc)});
        fw::ResourceModule& module = fw::RegisterResourceModule("ZuviViewBench");
        module.AddStrings(EmeItemStrings());
        AddObjectIcons(module);
        return true;
    }();
    (void)once;
}

// The depth of entry i: runs going down to 5 and back up, from the roots at 0.
int DepthOf(int i) {
    static constexpr int kPattern[] = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 3, 4, 5, 1, 2};
    return kPattern[i % (sizeof kPattern / sizeof kPattern[0])];
}

// An object document holding the entries in memory (headings: no file is needed to show them).
struct Entries {
    CZuviDoc doc;
    std::vector<int> parents;
    Entries() {
        Prepare();
        doc.m_bAutoDelete = FALSE; // it outlives its views

        std::vector<int> depths;
        std::vector<int> last(6, -1); // the latest entry of each depth
        for (int i = 0; i < kEntries; ++i) {
            auto* item = new CEmeItem;
            item->m_wFlags = EMEF_HEADING;
            item->m_dwIcon = kIcons[i % 4];
            const std::string name = "Entry " + std::to_string(i);
            item->SetName(name.c_str());
            item->CreateWorkName();
            const int depth = DepthOf(i);
            doc.AddNewEmeItem(item, depth > 0 ? last[depth - 1] : -1);
            last[depth] = doc.GetEmeCount() - 1;
            depths.push_back(depth);
        }
        parents = kex::TreeParents(depths);
    }
};

Entries& TheEntries() {
    static Entries* entries = new Entries;
    return *entries;
}

struct Window {
    CWnd frame;
    Window() {
        const RECT r{0, 0, kWidth, kHeight};
        frame.Create(nullptr, "bench", WS_VISIBLE, r, nullptr, 0);
    }
};

void BM_SetEmesToTree(benchmark::State& state) {
    Entries& entries = TheEntries();
    Window window;
    auto* view = new CZuviView;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight},
                      &window.frame, 1)) {
        state.SkipWithError("no view");
        return;
    }
    entries.doc.AddView(view);
    view->GetTreeCtrl().ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                           TVS_CHECKBOXES);
    for (auto _ : state) {
        view->SetEmesToTree();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    view->GetTreeCtrl().DeleteAllItems();
    entries.doc.RemoveView(view);
    view->DestroyWindow();
}
BENCHMARK(BM_SetEmesToTree)->Unit(benchmark::kMillisecond);

void BM_TreeInsertPlain(benchmark::State& state) {
    Entries& entries = TheEntries();
    Window window;
    CTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                    TVS_CHECKBOXES,
                RECT{0, 0, kWidth, kHeight}, &window.frame, 1);
    CImageList images;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 16);
    images.Add(fw::LoadIconResource(EME_ICON_RECORD));
    tree.SetImageList(&images);
    std::vector<HTREEITEM> items(kEntries);
    for (auto _ : state) {
        tree.DeleteAllItems();
        for (int i = 0; i < kEntries; ++i) {
            const int parent = entries.parents[static_cast<size_t>(i)];
            const UINT state =
                (parent < 0 ? TVIS_BOLD : 0) | TVIS_EXPANDED | INDEXTOSTATEIMAGEMASK(1);
            items[static_cast<size_t>(i)] = tree.InsertItem(
                TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE,
                entries.doc.GetEme(i)->GetWorkName(), 0, 0, state,
                TVIS_BOLD | TVIS_EXPANDED | TVIS_STATEIMAGEMASK, i,
                parent >= 0 ? items[static_cast<size_t>(parent)] : TVI_ROOT, TVI_LAST);
        }
        for (HTREEITEM item : items) tree.Expand(item, TVE_EXPAND);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    tree.DeleteAllItems();
    tree.DestroyWindow();
}
BENCHMARK(BM_TreeInsertPlain)->Unit(benchmark::kMillisecond);

} // namespace
