#pragma once
// Tells windows that draw with adaptive colours that the appearance changed.
#include "platform/Appearance.h"

#include <QObject>

namespace kv {

class AppearanceNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void appearanceChanged(kv::Appearance appearance);
};

} // namespace kv
