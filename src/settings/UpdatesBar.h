#pragma once
// The software-update strip of the General section, on the card surface.
#include <QWidget>

namespace kv {

class AppSettings;
class UpdateManager;

class UpdatesBar : public QWidget {
    Q_OBJECT
public:
    UpdatesBar(AppSettings& settings, UpdateManager& updates, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
