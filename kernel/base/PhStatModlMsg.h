#pragma once
// CPhStatModlMsg: the sink that writes into the main window's status bar, the kernel's default
// sink. The main frame hands it the bar and its indicator table (Create) and takes them back
// before the bar goes (Destroy). Field 0 is the message pane, fields 1 to count-1 the panes of
// the table's ids; the table's entry 0 is never used for a field. A bar whose window is gone
// is forgotten.

#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhWndLink.h"

#include <vector>

class CStatusBar;

class CPhStatModlMsg : public CPhModlMsg {
    DECLARE_DYNAMIC(CPhStatModlMsg)
public:
    // The id that stands for the message pane: the status bar's own window id.
    static constexpr UINT kMessagePaneId = 59393;

    CPhStatModlMsg() = default;

    void Snif(const char* text) override;
    void SetText(const char* text, int field) override;
    void SetInt(UINT value, int field, int width) override;

    // With a bar and a table: remembers the bar and copies `count` ids. With either null:
    // forgets the bar and keeps count and table.
    virtual void Create(CStatusBar* pStatusBar, const UINT* lpIDArray, int nIDCount);
    // Frees the table and forgets the bar.
    virtual void Destroy();

    // Writes the pane of that id (kMessagePaneId: the message pane); an id the bar lacks is
    // ignored; a non-zero repaint flag repaints the bar at once.
    void SetSnifSay(const char* text, UINT paneId, BOOL repaint);
    // The pane id of a field: table entry `field` for 1 <= field < count, else the message pane.
    UINT IndexCommand(int field) const;

    CStatusBar* GetStatusBar() const;
    int GetCount() const { return m_nCount; }

protected:
    int m_nCount = 0;
    std::vector<UINT> m_table;
    PhWndLink m_bar;
};
