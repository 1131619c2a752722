#pragma once
// The Qt widgets behind the dialog controls. Internal to the dialogs layer. Every widget finds
// its control object when it needs one (CWnd::FromHandle), so a member object that takes the
// control over later is the one that is notified and asked to draw.

#include "framework/core/WinTypes.h"
#include "framework/gui/CmdTarget.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QValidator>

class CWnd;

namespace fw {

// Item data roles of list items.
inline constexpr int kItemDataRole = Qt::UserRole + 1;
inline constexpr int kItemHeightRole = Qt::UserRole + 2;

// A multi-line edit: Enter goes to the dialog (its default button) unless ES_WANTRETURN, and the
// text may be limited to a number of characters.
class MultiLineEdit final : public QPlainTextEdit {
public:
    explicit MultiLineEdit(QWidget* parent, bool wantReturn);
    void SetLimit(int limit) { limit_ = limit; }
    int Limit() const { return limit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool wantReturn_;
    int limit_ = 0; // 0: none
};

// What the user may type into a single-line edit: at most `limit` characters (0: any), digits
// only with ES_NUMBER. Texts set by the program are taken whole, as the platform does.
class EditValidator final : public QValidator {
public:
    EditValidator(QObject* parent, bool digitsOnly) : QValidator(parent), digitsOnly_(digitsOnly) {}
    State validate(QString& input, int& pos) const override;
    void SetLimit(int limit) { limit_ = limit; }
    int Limit() const { return limit_; }

private:
    bool digitsOnly_;
    int limit_ = 0;
};

// A radio button that a click only ever checks; its group (WS_GROUP) is unchecked by the caller.
class RadioWidget final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { setChecked(true); }
};

// A push button that its owner paints (BS_OWNERDRAW).
class OwnerDrawButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints and measures the items of an owner-drawn list through its owner.
class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QWidget* list, UINT ctlType, bool variable);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* list_;
    UINT ctlType_;
    bool variable_;
};

// The tree: notifies its owner of selection changes before they take effect (TVN_SELCHANGING),
// of clicks on check boxes (TVN_ITEMCHANGED), right and double clicks and of expanding.
class TreeWidget final : public QTreeWidget {
public:
    explicit TreeWidget(QWidget* parent);
    // The selection the control reports (follows the current item once a change is allowed).
    QTreeWidgetItem* selected = nullptr;
    // While set, changes of the current item, of check boxes and of expanding send no
    // notifications.
    int quiet = 0;
    UINT nextAction = 0; // TVC_ of the change under way

    // Where a point of the viewport lies on the item there (TVHT_ flags).
    UINT HitFlags(QTreeWidgetItem* item, const QPoint& viewportPos) const;
    // A notification to the control's owner; its result.
    LRESULT Notify(NMHDR& header, UINT code);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void CheckChanged(QTreeWidgetItem* item);
    void ExpandChanged(QTreeWidgetItem* item, UINT action);
    bool boxPressed_ = false;   // the left button went down on a check box
    bool rightPressed_ = false; // the right button went down on the tree
};

// The list control's view: notifies its owner of right and double clicks (NM_RCLICK,
// NM_DBLCLK), the click's event kept current while it is told.
class ListViewWidget final : public QTreeWidget {
public:
    explicit ListViewWidget(QWidget* parent);
    LRESULT NotifyItem(UINT code, int item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace fw
