#pragma once
// Stands in for the desktop's handler of one URL scheme while it lives, and keeps what it was asked
// to open.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace kv::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QString scheme) : scheme_(std::move(scheme)) { QDesktopServices::setUrlHandler(scheme_, this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QStringList opened; // fully encoded

public slots:
    void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }

private:
    QString scheme_;
};

} // namespace kv::test
