#pragma once
// The History window's frame: a dark, decorated tool window that hosts the History view and is
// hidden, not destroyed, when closed.
#include <QWidget>

namespace kv {

class HistoryWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* content, QWidget* parent = nullptr);

    static inline const QString kTitle = QStringLiteral("Kestravine History");
};

} // namespace kv
