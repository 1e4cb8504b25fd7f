#pragma once
// The main panel's update banner, following the updater: the offer of a release with "Update" and a
// dismiss button, the download with its progress and "Cancel", or the install with a busy indicator.
// Hidden (taking no room) in every other state.
#include "shell/UpdateBanner.h"

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace kv {

class DownloadProgressBar;
class TextLabel;

class UpdateBannerView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;

    explicit UpdateBannerView(UpdateManager& updates, QWidget* parent = nullptr);

    const UpdateBanner& banner() const { return banner_; }
    // Reads the updater's state again.
    void refresh();

    // The pieces of the current banner, or null.
    QAbstractButton* updateButton() const { return updateButton_; }
    QAbstractButton* dismissButton() const { return dismissButton_; }
    QAbstractButton* cancelButton() const { return cancelButton_; }
    TextLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void dismiss();

    UpdateManager& updates_;
    UpdateBanner banner_;
    QHBoxLayout* row_;
    TextLabel* text_ = nullptr;
    DownloadProgressBar* bar_ = nullptr;
    QAbstractButton* updateButton_ = nullptr;
    QAbstractButton* dismissButton_ = nullptr;
    QAbstractButton* cancelButton_ = nullptr;
};

} // namespace kv
