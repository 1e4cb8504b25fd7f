/*
 * Sorts a sound output by its traits, with the exclusions tested before anything that says yes.
 */
#include "platform/linux/BuiltInOutput.h"

#include <QStringList>

namespace kv {

bool isBuiltInOutput(const OutputTraits& o) {
    static const QStringList digital{QStringLiteral("hdmi"), QStringLiteral("iec958"), QStringLiteral("spdif"),
                                     QStringLiteral("displayport")};
    // This comes first because an HDMI output often sits on a PCI card: the bus test below would
    // accept it.
    for (const QString& word : digital)
        for (const QString* field : {&o.name, &o.activePort, &o.profile})
            if (field->contains(word, Qt::CaseInsensitive)) return false;
    if (o.api == QLatin1String("bluez") || o.bus == QLatin1String("bluetooth")) return false;
    if (o.formFactor == QLatin1String("internal")) return true;
    return o.bus == QLatin1String("pci") || o.bus == QLatin1String("platform") || o.bus == QLatin1String("isa");
}

} // namespace kv
