#pragma once
// A manager that talks to a local HTTPS server trusting only the test authority, with virtual time
// and an application folder whose Info.json says version 1.4.
#include "support/LocalHttpsServer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "updater/UpdateManager.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

struct UpdaterFixture : ::testing::Test {
    using UM = UpdateManager;

    ManualClock clock;
    ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    LocalHttpsServer server;
    TempDir app;
    std::unique_ptr<UM> updates;

    void SetUp() override {
        ASSERT_TRUE(TestCertificates::get().isValid()) << "the openssl tool could not make the test certificates";
        ASSERT_TRUE(server.isListening());
        QFile info(app.file(QStringLiteral("Info.json")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"1.4"})");
        info.close();
        updates = make();
    }

    UM::Options options() const {
        UM::Options o;
        o.downloadURL = server.url(QStringLiteral("/download/Kestravine.tar.xz"));
        o.appFolder = app.path();
        o.caCertificates = QList<QSslCertificate>{TestCertificates::get().authority};
        return o;
    }
    std::unique_ptr<UM> make(std::optional<UM::Options> o = std::nullopt) {
        return std::make_unique<UM>(defaults, clock, sched, o.value_or(options()));
    }

    // Waits (pumping the event loop) until `done` holds; the network runs for real.
    template <class F> static bool settle(F done) { return QTest::qWaitFor(done, 10000); }
};

} // namespace kv::test
