#pragma once
// The glass area of a panel: the frost fill and the dark gradient inside the notch silhouette, and a
// thin border along its sides and bottom that fades out towards the top. Drawn once per size, tint
// and backing into an image, so that moving the panel during its slide repaints nothing new.
#include "kit/GlassTint.h"

#include <QImage>
#include <QWidget>

namespace kv {

class GlassSurface : public QWidget {
    Q_OBJECT
public:
    explicit GlassSurface(qreal cornerRadius, QWidget* parent = nullptr);

    const GlassTint& tint() const { return tint_; }
    void setTint(const GlassTint& tint);
    // Without a compositor nothing shows through: the glass is drawn over an opaque base.
    bool opaque() const { return opaque_; }
    void setOpaque(bool opaque);

    // Fills and strokes the glass for `size` into `painter` at its origin.
    static void paintGlass(QPainter& painter, QSizeF size, qreal cornerRadius, const GlassTint& tint, bool opaque);
    // The base the glass is laid over when nothing shows through.
    static QColor opaqueBase();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal cornerRadius_;
    GlassTint tint_;
    bool opaque_ = false;
    QImage cache_;
};

} // namespace kv
