#pragma once
// The text block of the software-update strip: the title with the installed version in a pill, and
// under it the updater's status in one line (or, while downloading, a bar and its percentage).
#include "kit/TextLine.h"
#include "settings/UpdateStatus.h"

#include <QWidget>

namespace kv {

class UpdateSummary : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kLineGap = 2;
    static constexpr qreal kTitleGap = 6;
    static constexpr qreal kPillPaddingX = 6;
    static constexpr qreal kPillPaddingY = 1;
    static constexpr qreal kBarWidth = 90;
    static constexpr qreal kBarHeight = 4;
    static constexpr qreal kBarGap = 6;

    UpdateSummary(QString version, QWidget* parent = nullptr);

    void setStatus(UpdateStatusLine status);
    const UpdateStatusLine& status() const { return status_; }
    void setVersion(const QString& version);
    const QString& version() const { return version_; }

    // Where the parts lie, for the paint and the renders' checks.
    QRectF pillRect() const;
    QRectF barRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLine title() const;
    TextLine pillText() const;
    TextLine subtitle() const;
    qreal firstLineHeight() const;

    QString version_;
    UpdateStatusLine status_;
};

} // namespace kv
