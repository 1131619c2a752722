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

// An icon drawn only when a size of it is first asked for, then kept.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(std::shared_ptr<const IconDrawing> draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        if (mode == QIcon::Active || !qApp) mode = QIcon::Normal;
        if (auto found = drawn_.find({side, mode}); found != drawn_.end()) return found->second;
        QPixmap shown;
        if (mode == QIcon::Normal) {
            shown = QPixmap(side, side);
            shown.fill(Qt::transparent);
            QPainter painter(&shown);
            painter.setRenderHint(QPainter::Antialiasing);
            (*draw_)(painter, QRect(0, 0, side, side));
        } else {
            // Disabled and selected looks as the style makes them of the drawing.
            QStyleOption option;
            option.palette = QApplication::palette();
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
    std::shared_ptr<const IconDrawing> draw_;
    std::map<std::pair<int, QIcon::Mode>, QPixmap> drawn_;
};

} // namespace

void AddIcon(ResourceModule& module, unsigned id, std::function<QIcon()> make) {
    module.Add<IconResource>(id, IconResource{std::move(make)});
}

void AddIconDrawing(ResourceModule& module, unsigned id, IconDrawing draw) {
    auto shared = std::make_shared<const IconDrawing>(std::move(draw));
    AddIcon(module, id, [shared] { return QIcon(new DrawnIconEngine(shared)); });
}

QIcon LoadIconResource(unsigned id) {
    const IconResource* entry = FindResource<IconResource>(id);
    return entry && entry->make ? entry->make() : QIcon();
}

} // namespace fw
