#pragma once
// What an overlay panel hosts: a transparent widget holding rounded surfaces (cards, rows). It paints
// their shadows, which reach beyond each surface, and tells the panel which part of the window the
// surfaces take, so that clicks anywhere else reach the window below.
#include "shell/OverlaySurface.h"

#include <QRegion>
#include <QWidget>

#include <vector>

namespace kv {

class OverlayContent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shadows only where a compositor can show them; an opaque window shows the surfaces alone.
    bool shadows() const { return shadows_; }
    void setShadows(bool shadows);

    // The part of the content the surfaces take (with their shadows while shown).
    QRegion outline() const;

signals:
    // The content took a new size or moved its surfaces.
    void outlineChanged();

protected:
    struct Piece {
        QRect rect;
        OverlaySurface surface;
        bool casts = true; // casts a shadow
    };
    virtual std::vector<Piece> pieces() const = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    bool shadows_ = true;
};

} // namespace kv
