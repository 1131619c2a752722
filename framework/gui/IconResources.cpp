/*
 * Icons are kept by id as functions that make them, and nothing is drawn until a size is asked
 * for. AddIconDrawing puts a drawing and its ready-made images into one shared, constant Drawing
 * and registers a maker through AddIcon. LoadIconResource finds that maker and runs it, which
 * gives a QIcon over a new DrawnIconEngine. The engine then takes a ready image or draws one, and
 * keeps the result by side and mode.
 */
#include "framework/gui/IconResources.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <memory>
#include <utility>

namespace fw {

namespace {

// The drawing in a transparent square of that side.
QPixmap DrawnPixmap(const IconDrawing& draw, int side) {
    QPixmap shown(side, side);
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRect(0, 0, side, side));
    return shown;
}

struct Drawing {
    IconDrawing draw;
    std::vector<IconImage> made;
};

// An icon drawn only when a size of it is first asked for, then kept.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(std::shared_ptr<const Drawing> draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    // The image is square with the shorter edge as its side, so a request for 24 x 16 gives 16 x
    // 16, and an empty size still gives one pixel. Active shares the Normal entry. Without an
    // application object there is no style to ask, so then too the plain image serves.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        if (mode == QIcon::Active || !qApp) mode = QIcon::Normal;
        if (auto found = drawn_.find({side, mode}); found != drawn_.end()) return found->second;
        QPixmap shown;
        if (mode == QIcon::Normal) {
            shown = MadeOrDrawn(side);
        } else {
            // Disabled and selected looks as the style makes them of the drawing.
            QStyleOption option;
            option.palette = QApplication::palette();
            // The inner call asks for Normal, so it goes one level deep at most and leaves the
            // plain image in the cache too.
            shown = QApplication::style()->generatedIconPixmap(
                mode, pixmap(QSize(side, side), QIcon::Normal, QIcon::Off), &option);
        }
        drawn_.emplace(std::pair{side, mode}, shown);
        return shown;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QIconEngine* clone() const override {
        auto* copy = new DrawnIconEngine(draw_);
        copy->drawn_ = drawn_;
        return copy;
    }

private:
    QPixmap MadeOrDrawn(int side) const {
        for (const IconImage& made : draw_->made) {
            if (made.side != side || !made.pixels) continue;
            // QImage only wraps the words here, with side * 4 bytes to a row; the pixmap made from
            // it is what the cache keeps.
            const QImage image(reinterpret_cast<const uchar*>(made.pixels), side, side, side * 4,
                               QImage::Format_ARGB32_Premultiplied);
            return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
        }
        return DrawnPixmap(draw_->draw, side);
    }

    std::shared_ptr<const Drawing> draw_;
    std::map<std::pair<int, QIcon::Mode>, QPixmap> drawn_;
};

} // namespace

void AddIcon(ResourceModule& module, unsigned id, std::function<QIcon()> make) {
    module.Add<IconResource>(id, IconResource{std::move(make)});
}

// The entries of `made` are copied but the pixels they point to are not, so those arrays must
// outlive every icon made from this entry.
void AddIconDrawing(ResourceModule& module, unsigned id, IconDrawing draw,
                    std::span<const IconImage> made) {
    auto shared = std::make_shared<const Drawing>(
        Drawing{std::move(draw), std::vector<IconImage>(made.begin(), made.end())});
    // The QIcon owns its engine. Each look-up starts with an empty cache but shares the one
    // drawing.
    AddIcon(module, id, [shared] { return QIcon(new DrawnIconEngine(shared)); });
}

std::vector<std::uint32_t> DrawIconPixels(const IconDrawing& draw, int side) {
    const QImage image =
        DrawnPixmap(draw, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + side);
    }
    return pixels;
}

QIcon LoadIconResource(unsigned id) {
    const IconResource* entry = FindResource<IconResource>(id);
    return entry && entry->make ? entry->make() : QIcon();
}

} // namespace fw
