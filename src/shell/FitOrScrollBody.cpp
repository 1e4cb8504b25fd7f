#include "shell/FitOrScrollBody.h"

#include "kit/GlassScrollBar.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

FitOrScrollBody::FitOrScrollBody(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), scroll_(new QScrollArea(this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFocusPolicy(Qt::NoFocus); // no Tab stop that shows nothing: Tab goes to the content's controls
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    GlassScrollBar::apply(scroll_);
    scroll_->hide();
    layout_->addWidget(content_);
    layout_->addWidget(scroll_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

// Layouts keep their children's sizes until their own turn of the event loop, and never while the
// panel is hidden: forget them all so the content is measured as it stands now.
void forgetCachedSizes(QWidget* content) {
    for (QLayout* l : content->findChildren<QLayout*>()) l->invalidate();
    for (QWidget* w : content->findChildren<QWidget*>()) w->updateGeometry();
}

} // namespace

int FitOrScrollBody::naturalHeight() const {
    forgetCachedSizes(content_);
    const int w = width() > 0 ? width() : content_->sizeHint().width();
    if (content_->hasHeightForWidth()) return content_->heightForWidth(w);
    return content_->sizeHint().height();
}

void FitOrScrollBody::setLimit(qreal limit) { limit_ = limit; }

void FitOrScrollBody::refit() {
    const bool scroll = naturalHeight() > std::floor(limit_ + 1e-9);
    if (scroll != scrolling_) {
        scrolling_ = scroll;
        if (scroll) {
            layout_->removeWidget(content_);
            scroll_->setWidget(content_);
            content_->setAutoFillBackground(false); // the glass shows through, as it does when fitting
            scroll_->show();
            scroll_->verticalScrollBar()->setValue(0);
        } else {
            scroll_->takeWidget();
            scroll_->hide();
            content_->setParent(this);
            layout_->insertWidget(0, content_);
            content_->show();
        }
    }
    if (scrolling_) scroll_->setFixedHeight(int(std::floor(limit_ + 1e-9)));
    updateGeometry();
}

} // namespace kv
