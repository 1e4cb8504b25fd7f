// Saves a growing history over and over until it is killed: generation n is the entries 1...n,
// newest first. Started again on the same folder, it goes on from the generation it loads.
// Prints "saving" once the first save of this run is done.
#include "core/EventStore.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace {

const QUuid kNamespace("{3f1c6a52-8f57-4d0e-9a55-6f2a4c0e7b11}");

kv::WatchEvent entry(int n) {
    kv::WatchEvent e;
    e.id = QUuid::createUuidV5(kNamespace, QByteArray::number(n));
    e.device = kv::DeviceKind::usb;
    e.title = QStringLiteral("Entry %1").arg(n);
    e.detail = QStringLiteral("/Volumes/Drive %1").arg(n);
    e.start = kv::Date(std::chrono::seconds(1'700'000'000 + n));
    e.end = e.start;
    e.whileAway = true;
    return e;
}

} // namespace

int main(int argc, char** argv) {
    ::umask(077);
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    kv::QtScheduler scheduler;
    kv::EventStore store(QString::fromLocal8Bit(argv[1]), kv::Clock::system(), scheduler);
    if (!store.canSave()) return 3;
    // The first run starts with a few hundred entries, so writes take long enough to be interrupted.
    int n = int(store.events().size());
    while (n < 300) store.insert(entry(++n));
    for (bool first = true;; first = false) {
        store.insert(entry(++n));
        store.mute(QStringLiteral("com.example.%1").arg(n % 7));
        store.flush(true);
        if (first) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
