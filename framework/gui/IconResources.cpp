#include "framework/gui/IconResources.h"

#include <QPainter>
#include <QPixmap>

namespace fw {

void AddIcon(ResourceModule& module, unsigned id, std::function<QIcon()> make) {
    module.Add<IconResource>(id, IconResource{std::move(make)});
}

void AddIconDrawing(ResourceModule& module, unsigned id, IconDrawing draw) {
    AddIcon(module, id, [draw = std::move(draw)] {
        QIcon icon;
        for (int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter, QRect(0, 0, size, size));
            painter.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    });
}

QIcon LoadIconResource(unsigned id) {
    const IconResource* entry = FindResource<IconResource>(id);
    return entry && entry->make ? entry->make() : QIcon();
}

} // namespace fw
