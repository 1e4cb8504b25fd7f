#pragma once
// The capture tools' message catalogs, compiled for a test under a folder of its own, and the
// user's languages set for one part of a test.
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <utility>

extern "C" int _nl_msg_cat_cntr; // gettext's own: raised, it forgets the translations it has looked up

namespace kv::test {

// gettext keeps what it looked up until told that the languages changed, as the gettext manual shows.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QByteArray& languages) : env_("LANGUAGE", languages) { ++_nl_msg_cat_cntr; }
    ~ScopedLanguage() { ++_nl_msg_cat_cntr; }

private:
    ScopedEnv env_;
};

class ToolCatalogs {
public:
    ToolCatalogs() { QDir().mkpath(dir_.path()); }
    // A catalog of `domain` in `language` translating each (msgid, msgstr); the texts hold no quote
    // or backslash.
    bool add(const QString& language, const QString& domain, const QList<std::pair<QString, QString>>& entries) {
        QString po = QStringLiteral("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n");
        for (const auto& [id, str] : entries) po += QStringLiteral("\nmsgid \"%1\"\nmsgstr \"%2\"\n").arg(id, str);
        const QString folder = dir_.file(language + QStringLiteral("/LC_MESSAGES"));
        QDir().mkpath(folder);
        QFile source(dir_.file(language + u'-' + domain + QStringLiteral(".po")));
        if (!source.open(QIODevice::WriteOnly)) return false;
        source.write(po.toUtf8());
        source.close();
        QProcess msgfmt;
        msgfmt.start(QStringLiteral("msgfmt"),
                     {QStringLiteral("-o"), folder + u'/' + domain + QStringLiteral(".mo"), source.fileName()});
        return msgfmt.waitForFinished(30'000) && msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0;
    }
    QString folder() const { return dir_.path(); }

private:
    TempDir dir_;
};

} // namespace kv::test
