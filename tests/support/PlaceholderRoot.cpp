/*
 * Paints a themed rectangle with its name centred, starting at the size sizeHint() reports.
 */
#include "support/PlaceholderRoot.h"

#include "kit/Theme.h"

#include <QPainter>

namespace kv {

PlaceholderRoot::PlaceholderRoot(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
    // Lets accessibility tools and lookups read the name, which is otherwise only painted.
    setAccessibleName(name_);
    resize(kSize);
}

void PlaceholderRoot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::window());
    p.setFont(Theme::sectionTitle());
    p.setPen(Theme::textSecondary());
    p.drawText(rect(), Qt::AlignCenter, name_);
}

} // namespace kv
