/*
 * Keeps a table that pairs command ids with functions drawing their icons, and hands it out as
 * callables that take a painter and a square. Grid maps the square to 16 x 16 units once, so the
 * drawings do not deal with pixel sizes. Pen and brush stay set until changed, so the order of
 * calls within a drawing matters: a shape uses those chosen last, including what a helper such as
 * Page or Magnifier left behind.
 */
#include "app/ToolbarIcons.h"

#include "app/ProgramIds.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/StdIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kInk(0x20, 0x28, 0x40);
const QColor kPaper(0xFA, 0xFA, 0xF4);
const QColor kFolder(0xE8, 0xC0, 0x40);
const QColor kCurve(0xC0, 0x20, 0x20);
const QColor kSecond(0x20, 0x70, 0xC0);
const QColor kGood(0x20, 0x90, 0x30);

// Drawing in a 16 x 16 grid whatever the icon's size.
class Grid {
public:
    // The painter's transform and hints are changed and not put back, so each drawing needs a
    // painter in its initial state. A square of side 24 gives a scale of 1.5: the point (8, 8)
    // lands 12 pixels from the square's left and top.
    Grid(QPainter& p, const QRect& square) : p_(p) {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.translate(square.topLeft());
        p_.scale(square.width() / 16.0, square.height() / 16.0);
    }
    // The width is in grid units and grows with the icon: 1.2 becomes 1.8 pixels at side 24.
    void Pen(const QColor& c, qreal width = 1.0, Qt::PenStyle style = Qt::SolidLine) {
        p_.setPen(QPen(c, width, style, Qt::RoundCap, Qt::RoundJoin));
    }
    void Fill(const QColor& c) { p_.setBrush(c); }
    void NoFill() { p_.setBrush(Qt::NoBrush); }
    void Rect(qreal x, qreal y, qreal w, qreal h) { p_.drawRect(QRectF(x, y, w, h)); }
    void Line(qreal x1, qreal y1, qreal x2, qreal y2) {
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void Ellipse(qreal x, qreal y, qreal w, qreal h) { p_.drawEllipse(QRectF(x, y, w, h)); }
    void Polygon(std::initializer_list<QPointF> points) { p_.drawPolygon(QPolygonF(points)); }
    void Polyline(std::initializer_list<QPointF> points) { p_.drawPolyline(QPolygonF(points)); }
    void Text(qreal x, qreal y, qreal w, qreal h, const QString& text, qreal size) {
        QFont font = p_.font();
        // Also in grid units, as the painter's scale applies to text; the cast drops a fraction.
        font.setPixelSize(static_cast<int>(size));
        font.setBold(true);
        p_.setFont(font);
        p_.drawText(QRectF(x, y, w, h), Qt::AlignCenter, text);
    }
    QPainter& painter() { return p_; }

private:
    // Held by reference, so a Grid must not outlive its painter.
    QPainter& p_;
};

// Leaves no brush set, so a caller that fills a shape afterwards has to choose one.
void Curve(Grid& g, const QColor& colour) {
    g.Pen(colour, 1.4);
    g.NoFill();
    QPainterPath path(QPointF(1, 11));
    path.cubicTo(QPointF(4, 2), QPointF(7, 14), QPointF(10, 6));
    path.lineTo(QPointF(12, 4));
    g.painter().drawPath(path);
}

void Page(Grid& g, qreal x, qreal y, qreal w, qreal h) {
    g.Pen(kInk, 0.8);
    g.Fill(kPaper);
    g.Rect(x, y, w, h);
    // The lines are 2 apart and stop more than 1 short of the lower edge: with y = 1 and h = 6
    // they lie at 3 and 5.
    for (qreal ly = y + 2; ly < y + h - 1; ly += 2) g.Line(x + 1.5, ly, x + w - 1.5, ly);
}

void Magnifier(Grid& g) {
    g.Pen(kInk, 1.2);
    g.Fill(kPaper);
    g.Ellipse(1.5, 1.5, 9, 9);
    g.Pen(kInk, 2.2);
    g.Line(9.5, 9.5, 14, 14);
    // Back to the thin pen, because the zoom drawings add their plus or minus without choosing
    // one.
    g.Pen(kInk, 1.2);
}

// The base line is y and the pulses rise to y - 4, since y grows downwards. With y = 7 they take 3
// to 7, which leaves room for an arrow around 12.
void Pulses(Grid& g, qreal y) {
    g.Pen(kSecond, 1.2);
    g.NoFill();
    g.Polyline({{1, y},
                {3, y},
                {3, y - 4},
                {5, y - 4},
                {5, y},
                {8, y},
                {8, y - 4},
                {9, y - 4},
                {9, y},
                {11, y}});
}

// The two shapes mirror each other about x = 8: tip at 15 or 1, base at 10 or 6.
void Arrow(Grid& g, bool right, qreal y) {
    g.Pen(kInk, 0.8);
    g.Fill(kGood);
    if (right)
        g.Polygon({{10, y - 3}, {15, y}, {10, y + 3}});
    else
        g.Polygon({{6, y - 3}, {1, y}, {6, y + 3}});
}

struct Drawing {
    UINT id;
    // A plain function pointer, so the table's lambdas must not capture anything.
    void (*draw)(Grid&);
    // An entry that calls Grid::Text must set this, because the bake tool goes by this flag alone
    // when it leaves drawings out.
    bool text = false;
};

const Drawing kDrawings[] = {
    {ID_KEXAL_OPEN_VIA_REGISTER,
     [](Grid& g) {
         Page(g, 1.5, 1.5, 10, 13);
         g.Pen(kInk, 1.0);
         g.Fill(kFolder);
         // The filled circle hides the page's lines beneath it, so it has to come after Page.
         g.Ellipse(8.5, 8.5, 5, 5);
         g.Line(12.5, 12.5, 15, 15);
     }},
    {ID_FILE_OPEN,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         // The factor is a percentage: 115 divides the colour's brightness by 1.15.
         g.Fill(kFolder.darker(115));
         g.Polygon({{1, 4}, {5, 4}, {6.5, 5.5}, {13, 5.5}, {13, 13.5}, {1, 13.5}});
         g.Fill(kFolder);
         // Drawn after the back of the folder, whose darker colour stays visible above this front.
         g.Polygon({{3, 8}, {15, 8}, {13, 13.5}, {1, 13.5}});
     }},
    {ID_FILE_SAVE,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kSecond);
         g.Polygon({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}});
         g.Fill(kPaper);
         g.Rect(4, 1.5, 8, 5);
         g.Rect(3.5, 9, 9, 5.5);
     }},
    {ID_KEXAL_OBJECT_BAR,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kPaper);
         g.Rect(1.5, 1.5, 13, 13);
         g.Fill(kFolder);
         g.Rect(1.5, 1.5, 5, 13);
         g.Pen(kInk, 0.7);
         for (qreal y : {4.0, 7.0, 10.0}) g.Line(8.5, y, 13, y);
     }},
    {ID_EDIT_COPY,
     [](Grid& g) {
         Page(g, 1.5, 1.5, 8, 10);
         // Covers the first page where the two overlap, from x 6.5 to 9.5 and y 4.5 to 11.5.
         Page(g, 6.5, 4.5, 8, 10);
     }},
    {ID_EDIT_PASTE,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kFolder.darker(130));
         g.Rect(1.5, 2.5, 10, 12);
         g.Fill(kPaper.darker(120));
         g.Rect(4, 1, 5, 3);
         Page(g, 7.5, 6.5, 7, 8);
     }},
    {ID_FILE_PRINT,
     [](Grid& g) {
         Page(g, 4, 1, 8, 6);
         g.Pen(kInk, 0.8);
         g.Fill(QColor(0xB0, 0xB0, 0xB8));
         g.Rect(1.5, 6.5, 13, 6);
         // Drawn after the grey body, so that the sheet lies over its lower part, from y = 10 to
         // 12.5.
         Page(g, 4, 10, 8, 5);
     }},
    {48086,
     [](Grid& g) {
         Curve(g, kCurve);
         g.Pen(kInk, 1.6);
         g.Line(9, 9, 15, 15);
         g.Line(15, 9, 9, 15);
     }},
    {48085,
     [](Grid& g) {
         Curve(g, kCurve);
         g.Pen(kGood, 1.8);
         g.NoFill();
         g.Polyline({{9, 12}, {11, 14.5}, {15, 9}});
     }},
    {48087,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kPaper);
         g.Rect(1.5, 3.5, 10, 9);
         g.Pen(kGood, 2.0);
         g.Line(13, 8, 13, 15);
         g.Line(9.5, 11.5, 16, 11.5);
     }},
    {48088,
     [](Grid& g) {
         g.Pen(kInk, 0.7);
         g.NoFill();
         // Gives 2, 6, 10 and 14; the last one closes the grid at its right and lower edges.
         for (qreal v = 2; v <= 14; v += 4) {
             g.Line(v, 2, v, 14);
             g.Line(2, v, 14, v);
         }
     }},
    {48089,
     [](Grid& g) {
         Curve(g, kSecond);
         g.Pen(kCurve, 1.2);
         g.Line(8, 1, 8, 15);
         g.Fill(kCurve);
         g.Polygon({{6, 1}, {10, 1}, {8, 3.5}});
     }},
    {48090,
     [](Grid& g) {
         Curve(g, kSecond);
         g.Pen(kGood, 1.2, Qt::DashLine);
         g.Line(8, 1, 8, 15);
     }},
    {48091,
     [](Grid& g) {
         g.Pen(kCurve, 1.2);
         g.Line(3, 1, 3, 15);
         g.Line(13, 1, 13, 15);
         g.Pen(kInk, 1.0);
         g.Line(4.5, 8, 11.5, 8);
         g.Fill(kInk);
         g.Polygon({{4.5, 8}, {7, 6}, {7, 10}});
         g.Polygon({{11.5, 8}, {9, 6}, {9, 10}});
     }},
    {48104,
     [](Grid& g) {
         Magnifier(g);
         g.Pen(kSecond, 1.0);
         g.Line(4, 6, 8, 6);
         g.Line(6, 4, 6, 8);
         g.Line(4, 4, 8, 8);
     }},
    {ID_KEXAL_ZOOM_IN,
     [](Grid& g) {
         Magnifier(g);
         g.Line(3.5, 6, 8.5, 6);
         g.Line(6, 3.5, 6, 8.5);
     }},
    {ID_KEXAL_ZOOM_OUT,
     [](Grid& g) {
         Magnifier(g);
         g.Line(3.5, 6, 8.5, 6);
     }},
    {48092,
     [](Grid& g) {
         g.Pen(kInk, 1.0);
         g.Line(3, 1, 3, 15);
         g.Fill(kInk);
         g.Polygon({{3, 1}, {1, 4}, {5, 4}});
         g.Polygon({{3, 15}, {1, 12}, {5, 12}});
         // Comes last because it removes the brush that the arrowheads need.
         Curve(g, kCurve);
     }},
    {48106,
     [](Grid& g) {
         g.Pen(kCurve, 0.5);
         g.Fill(kCurve);
         const QPointF dots[] = {{2, 11}, {4, 7}, {6, 5}, {8, 8}, {10, 10}, {12, 6}, {14, 3}};
         // The points are centres: (2, 11) becomes a circle between (1, 10) and (3, 12).
         for (const QPointF& d : dots) g.Ellipse(d.x() - 1, d.y() - 1, 2, 2);
     }},
    {48107,
     [](Grid& g) {
         g.Pen(kInk, 0.7);
         g.Fill(kSecond);
         g.Rect(1.5, 8.5, 3, 6);
         g.Rect(5.5, 4.5, 3, 10);
         g.Rect(9.5, 6.5, 3, 8);
         // The base line of the bars, which all end at 14.5: 8.5 + 6, 4.5 + 10 and 6.5 + 8.
         g.Line(0.5, 14.5, 15.5, 14.5);
     }},
    {48109,
     [](Grid& g) {
         g.Pen(kInk, 1.0);
         g.Text(0, 1, 16, 14, "123", 7.0);
     },
     true},
    {48110,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kPaper);
         g.Polygon(
             {{1.5, 1.5}, {14.5, 1.5}, {14.5, 10.5}, {7, 10.5}, {3.5, 14}, {4, 10.5}, {1.5, 10.5}});
         for (qreal y : {4.0, 7.0}) g.Line(4, y, 12, y);
     }},
    {48004, [](Grid& g) { Pulses(g, 11); }},
    {48008,
     [](Grid& g) {
         Pulses(g, 7);
         Arrow(g, false, 12);
     }},
    {48007,
     [](Grid& g) {
         Pulses(g, 7);
         Arrow(g, true, 12);
     }},
    {ID_APP_ABOUT,
     [](Grid& g) {
         g.Pen(kInk, 0.8);
         g.Fill(kSecond);
         g.Ellipse(1.5, 1.5, 13, 13);
         g.Pen(kPaper, 1.0);
         // Text takes the pen's colour, hence the change from ink to paper just before.
         g.Text(1.5, 1.5, 13, 13, "i", 10.0);
     },
     true},
};

} // namespace

std::vector<ToolbarDrawing> ToolbarDrawings() {
    std::vector<ToolbarDrawing> drawings;
    for (const Drawing& d : kDrawings) {
        // The lambda captures this copy of the pointer and nothing else, so it does not depend on
        // the loop's variable.
        auto draw = d.draw;
        drawings.push_back({d.id,
                            [draw](QPainter& painter, const QRect& square) {
                                Grid grid(painter, square);
                                draw(grid);
                            },
                            d.text});
    }
    return drawings;
}
