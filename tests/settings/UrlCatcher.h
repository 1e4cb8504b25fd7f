#pragma once
// Stands in for the desktop's handler of one URL scheme while it lives (a desktop with a launcher and
// a handler for every type), and keeps what it was asked to open.
#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace kv::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QString scheme) : scheme_(std::move(scheme)) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
        DesktopOpener::setSystemProbe({[] { return true; }, [](const QString&) { return true; },
                                       [](const QUrl& url) { QDesktopServices::openUrl(url); }});
    }
    ~UrlCatcher() override {
        DesktopOpener::setSystemProbe(DesktopOpener::standard());
        QDesktopServices::unsetUrlHandler(scheme_);
    }
    QStringList opened; // fully encoded

public slots:
    void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }

private:
    QString scheme_;
};

} // namespace kv::test
