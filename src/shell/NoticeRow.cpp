#include "shell/NoticeRow.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

int symbolSide() { return int(std::ceil(Symbol::side(Theme::label().pixelSize()))); }

} // namespace

NoticeRow::NoticeRow(QWidget* parent) : QWidget(parent), label_(new QLabel) {
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setFont(Theme::label());
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Theme::attention());
    label_->setPalette(palette);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding + symbolSide() + kSymbolSpacing, kPadding, kPadding, kPadding);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString NoticeRow::text() const { return label_->text(); }

void NoticeRow::setText(const QString& text) {
    label_->setText(text);
    setAccessibleName(text);
}

void NoticeRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), withAlpha(Theme::attention(), 0.08));
    // The symbol sits beside the first line.
    const qreal line = QFontMetricsF(Theme::label()).height();
    const qreal side = symbolSide();
    Symbol::paint(p, QStringLiteral("info.circle"), QRectF(kPadding, kPadding + (line - side) / 2, side, side),
                  Theme::label().pixelSize(), Theme::attention());
}

} // namespace kv
