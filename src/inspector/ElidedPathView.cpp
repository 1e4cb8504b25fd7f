/*
 * Keeps the whole path and shortens it anew at each paint from the current width, so a resize
 * leaves no stored text to bring up to date.
 */
#include "inspector/ElidedPathView.h"

#include "records/PlainToolTip.h"

#include <QPainter>

namespace kv {

ElidedPathView::ElidedPathView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedPathView::setPath(const QString& path) {
    path_ = path;
    setToolTip(plainToolTip(path));
    // The size hint is the full path's width, so the layout has to ask again after the text
    // changes.
    updateGeometry();
    update();
}

QString ElidedPathView::shown() const { return fontMetrics().elidedText(path_, Qt::ElideMiddle, width()); }

QSize ElidedPathView::sizeHint() const {
    return {fontMetrics().horizontalAdvance(path_), fontMetrics().height()};
}

QSize ElidedPathView::minimumSizeHint() const { return {40, fontMetrics().height()}; }

void ElidedPathView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown());
}

} // namespace kv
