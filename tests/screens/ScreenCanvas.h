#pragma once
// Shared pieces of the offscreen renders: images at twice the logical size (like a high-density
// screen), saving into KV_SCREENS_DIR with a size check, and a host widget on the panels' background.
#include "kit/Theme.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace kv::screens {

inline constexpr int kScale = 2;

inline QImage canvas(QSize logical, const QColor& fill = Qt::transparent) {
    QImage image(logical * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(fill);
    return image;
}

inline void save(const QImage& image, const QString& name, QSize logical) {
    QDir().mkpath(KV_SCREENS_DIR);
    EXPECT_EQ(image.size(), logical * kScale) << name.toStdString();
    EXPECT_TRUE(image.save(QString::fromLatin1(KV_SCREENS_DIR) + "/" + name)) << name.toStdString();
}

// Paints `host` in the panels' dark window colour.
inline void darkBackground(QWidget& host) {
    host.setAttribute(Qt::WA_StyledBackground);
    host.setStyleSheet(QString("background: %1;").arg(Theme::window().name()));
}

} // namespace kv::screens
