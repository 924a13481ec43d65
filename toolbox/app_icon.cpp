// The application icon, drawn from the SVG compiled into the toolbox at the sizes that
// window managers and task bars ask for. Rendered here rather than through Qt's SVG
// icon engine, so no image plugin has to be installed for the windows to carry it.
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "toolbox/internal.h"

namespace toolbox {

QIcon AppIcon() {
    QSvgRenderer svg(QStringLiteral(":/piriform/piriform.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace toolbox
