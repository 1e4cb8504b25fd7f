#pragma once
// A child process holding an instance lock as the application does (tests/platform/helpers/
// lock_holder), in this pid namespace or in one of its own (started through `unshare`, which needs
// root). Ended, whatever way the test ends, when the object goes.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kv::test {

class LockHolderProcess {
public:
    enum class Namespace { shared, own };

    ~LockHolderProcess() { end(); }
    // Ends the holder and waits until it has let the lock go: told by closing its input, which
    // `unshare` waits for too, else killed.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (process_.waitForFinished(30000)) return;
        process_.kill();
        process_.waitForFinished(30000);
    }

    // Takes the lock of `file` and writes `stage` and `namedPid` (its own pid when empty) into it.
    // False when it could not: `why` says what happened.
    bool start(const QString& file, const QString& stage, const QString& namedPid = {},
               Namespace space = Namespace::shared) {
        QStringList args{file, stage};
        if (!namedPid.isEmpty()) args << namedPid;
        const QString helper = QStringLiteral(KV_BUILD_DIR "/helpers/lock_holder");
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (space == Namespace::own)
            process_.start(QStringLiteral("unshare"),
                           QStringList{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--kill-child"), helper} + args);
        else
            process_.start(helper, args);
        QByteArray said;
        while (!said.contains('\n') && process_.waitForReadyRead(30000)) said += process_.readAllStandardOutput();
        if (said != "ready\n") {
            process_.waitForFinished(30000);
            why = QString::fromLocal8Bit(said + process_.readAllStandardError()).trimmed();
            return false;
        }
        pid_ = process_.processId();
        if (space == Namespace::own) {
            // The holder is the child unshare forked into the new namespace.
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid_));
            if (!children.open(QIODevice::ReadOnly)) return false;
            pid_ = children.readAll().trimmed().split(' ').value(0).toLongLong();
        }
        return pid_ > 0;
    }

    // The holding process as this process sees it.
    qint64 pid() const { return pid_; }
    QString why;

private:
    QProcess process_;
    qint64 pid_ = 0;
};

} // namespace kv::test
