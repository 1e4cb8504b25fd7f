#pragma once
// The XDG application folders pointed at a temporary folder for one test, holding an application
// that opens links of one scheme (or, given a MIME type such as "inode/directory", files of that
// type), or none.
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

namespace kv::test {

class SchemeHandlerApps {
public:
    // No scheme: no application opens anything.
    // A scheme ("https") or a MIME type ("inode/directory").
    explicit SchemeHandlerApps(const QString& scheme = {})
        : dataHome_("XDG_DATA_HOME", QFile::encodeName(dir_.file(QStringLiteral("home")))),
          dataDirs_("XDG_DATA_DIRS", QFile::encodeName(dir_.file(QStringLiteral("system")))) {
        if (scheme.isEmpty()) return;
        QDir().mkpath(dir_.file(QStringLiteral("home/applications")));
        QFile entry(dir_.file(QStringLiteral("home/applications/handler.desktop")));
        if (!entry.open(QIODevice::WriteOnly)) return;
        const QString type = scheme.contains(u'/') ? scheme : QStringLiteral("x-scheme-handler/") + scheme;
        entry.write("[Desktop Entry]\nType=Application\nName=Handler\nExec=true %u\nMimeType=" + type.toUtf8() +
                    ";\n");
    }

private:
    TempDir dir_;
    ScopedEnv dataHome_;
    ScopedEnv dataDirs_;
};

} // namespace kv::test
