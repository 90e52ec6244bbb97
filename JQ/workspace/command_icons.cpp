/*
 * Builds command icons from the resource file :/icons/<id>.svg, rendered at 16, 20, 32 and 40
 * pixels. Each result is cached by id, a null icon for a missing or unloadable file included, so
 * every id is looked up in the resources once.
 */
#include "JQ/workspace/command_icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>

namespace jq {

QIcon CommandIcon(std::int32_t id) {
    static std::map<std::int32_t, QIcon> made;
    if (const auto found = made.find(id); found != made.end()) {
        return found->second;
    }
    QIcon icon;
    const QString name = QStringLiteral(":/icons/%1.svg").arg(id);
    QSvgRenderer picture;
    if (QFile::exists(name) && picture.load(name)) {
        // Each size drawn from the vectors, so no size is a scaled bitmap.
        for (const int side : {16, 20, 32, 40}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            picture.render(&painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    made.emplace(id, icon);
    return icon;
}

}  // namespace jq
