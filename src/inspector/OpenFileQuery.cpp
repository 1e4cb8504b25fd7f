#include "inspector/OpenFileQuery.h"

#include "platform/Clock.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace kv {

OpenFileQuery::OpenFileQuery(QString tool) : OpenFileQuery(std::move(tool), Clock::system()) {}

OpenFileQuery::OpenFileQuery(QString tool, const Clock& clock, Micros watchdog, Micros killGrace, qsizetype cap)
    : tool_(std::move(tool)), clock_(clock), watchdog_(watchdog), killGrace_(killGrace), cap_(cap) {}

QStringList OpenFileQuery::fixedArguments() {
    return {QStringLiteral("-nP"), QStringLiteral("-l"), QStringLiteral("-M"), QStringLiteral("+c"),
            QStringLiteral("0"),   QStringLiteral("-a"), QStringLiteral("-u"), QString::number(::geteuid())};
}

bool lsofReportedError(const QByteArray& standardError) {
    for (const QByteArray& line : standardError.split('\n'))
        if (line.startsWith("lsof: ") && !line.startsWith("lsof: WARNING: ")) return true;
    return false;
}

OpenFileQuery::Result OpenFileQuery::run(const QStringList& arguments) const {
    QProcess child;
    child.setProgram(tool_);
    child.setArguments(fixedArguments() + arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    // From "/" lsof never finds itself holding a folder the user asked about; under C.UTF-8 it
    // writes names as UTF-8 rather than escaping every byte above ASCII.
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    child.setProcessEnvironment(environment);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) return {{}, Failure::launch};

    // The watchdog lives in this thread, the one that reaps the child, so it never signals a process
    // id that has been collected and perhaps given to another process.
    const Uptime deadline = clock_.uptime() + watchdog_;
    std::optional<Uptime> killAt;
    auto stop = [&child] {
        child.kill();
        child.waitForFinished(-1);
    };

    // Once the output has ended, waiting for more would return at once: wait for the exit instead.
    bool outputEnded = false;
    child.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&child, &QProcess::readChannelFinished, [&outputEnded] { outputEnded = true; });

    QByteArray output;
    QByteArray errors;
    for (;;) {
        while (child.bytesAvailable() > 0) {
            const QByteArray chunk = child.read(kReadSize);
            if (output.size() + chunk.size() > cap_) {
                stop();
                return {{}, Failure::tooLarge};
            }
            output += chunk;
        }
        const QByteArray more = child.readAllStandardError();
        if (errors.size() < kErrorKeep) errors += more.left(kErrorKeep - errors.size());
        if (child.state() == QProcess::NotRunning) break;
        if (child.error() == QProcess::ReadError) {
            stop();
            return {{}, Failure::read};
        }
        const Uptime now = clock_.uptime();
        if (killAt && now >= *killAt) {
            child.kill();
        } else if (!killAt && now >= deadline) {
            child.terminate();
            killAt = now + killGrace_;
        }
        if (outputEnded)
            child.waitForFinished(kPollMs);
        else
            child.waitForReadyRead(kPollMs);
    }

    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() >= 2) return {{}, Failure::badExit};
    if (child.exitCode() == 1 && lsofReportedError(errors)) return {{}, Failure::badExit};
    return {output, std::nullopt};
}

} // namespace kv
