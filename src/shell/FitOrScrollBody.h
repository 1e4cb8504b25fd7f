#pragma once
// A panel's body: its content at its natural height when that fits the limit, else the content in a
// vertical scroll area exactly as tall as the limit, starting at the top.
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kv {

class FitOrScrollBody : public QWidget {
    Q_OBJECT
public:
    // Takes `content`.
    explicit FitOrScrollBody(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    qreal limit() const { return limit_; }
    bool isScrolling() const { return scrolling_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // The content's height at the body's width.
    int naturalHeight() const;
    void setLimit(qreal limit);
    // Chooses between showing the content as is and scrolling it; call after the content changed.
    void refit();

private:
    QWidget* content_;
    QScrollArea* scroll_;
    QVBoxLayout* layout_;
    qreal limit_ = 0;
    bool scrolling_ = false;
};

} // namespace kv
