#pragma once
// The small painted pieces of the update banner: the round dismiss button and the download's
// progress bar.
// Holds `BannerDismissButton` and `DownloadProgressBar`.

#include <QAbstractButton>
#include <QWidget>

namespace kv {

// An "xmark" on a faint white circle, 22 × 22; plain button behaviour.
class BannerDismissButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 22;
    static constexpr qreal kSymbolSize = 9;

    explicit BannerDismissButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A linear bar of `progress` out of 1, tinted vellin, at most 180 wide.
class DownloadProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 180;
    static constexpr int kHeight = 6;

    explicit DownloadProgressBar(QWidget* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double progress);
    QSize sizeHint() const override { return {kMaxWidth, kHeight}; }
    QSize minimumSizeHint() const override { return {40, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

} // namespace kv
