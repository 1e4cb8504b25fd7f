/*
 * Swaps in a Qt message handler that records warnings in a static list and drops other messages,
 * then puts the previous handler back on destruction.
 */
#pragma once
// Collects the warnings written through qWarning while it exists.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv::test {

class WarningCapture {
public:
    WarningCapture() {
        captured().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) captured() << text;
        });
    }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    const QStringList& lines() const { return captured(); }

private:
    // Static because Qt takes a plain function pointer as handler, so the lambda cannot capture an
    // object.
    static QStringList& captured() {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler previous_;
};

} // namespace kv::test
