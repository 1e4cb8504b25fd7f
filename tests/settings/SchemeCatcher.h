#pragma once
// Takes the place of the desktop's handler for one URL scheme while it lives, and records each URL
// the application asks to open.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kv::test {

class SchemeCatcher : public QObject {
    Q_OBJECT
public:
    explicit SchemeCatcher(QString scheme) : scheme_(std::move(scheme)) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~SchemeCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QString scheme_;
};

} // namespace kv::test
