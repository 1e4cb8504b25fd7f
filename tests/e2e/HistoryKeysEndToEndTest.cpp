// The History list with the real keyboard on a real X desktop (Xvfb, openbox): see
// helpers/history_keys_child. Tab reaches the list with the focus ring on its current row, PageDown
// scrolls it, and the Menu key and Shift+F10 open the current row's own menu on screen, which Escape
// closes; a screen reader hears each row made current; the search field's menu is dark like the row's.
#include "e2e/HelperDesktop.h"

#include "support/PrivateDBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

// A desktop session's accessibility registrar: org.a11y.Bus on the session bus, whose GetAddress gives
// the accessibility bus's address. It answers on a thread of its own: the test's thread waits on the
// helper.
class AccessibilityRegistrar {
public:
    AccessibilityRegistrar(const QString& sessionBus, const QString& a11yBus) : answer_(a11yBus) {
        thread_.start();
        answer_.moveToThread(&thread_);
        bus_ = QDBusConnection::connectToBus(sessionBus, QStringLiteral("a11y-registrar"));
        registered_ = bus_.registerVirtualObject(kPath, &answer_) && bus_.registerService(QStringLiteral("org.a11y.Bus"));
    }
    ~AccessibilityRegistrar() {
        bus_.unregisterService(QStringLiteral("org.a11y.Bus"));
        bus_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-registrar"));
        thread_.quit();
        thread_.wait();
    }
    bool registered() const { return registered_; }

private:
    static inline const QString kPath = QStringLiteral("/org/a11y/bus");

    class Answer final : public QDBusVirtualObject {
    public:
        explicit Answer(QString address) : address_(std::move(address)) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            if (message.interface() != QLatin1String("org.a11y.Bus") || message.member() != QLatin1String("GetAddress")) return false;
            return connection.send(message.createReply(address_));
        }

    private:
        QString address_;
    };

    QThread thread_;
    Answer answer_;
    QDBusConnection bus_{QString()};
    bool registered_ = false;
};

using HistoryKeysEndToEnd = test::HelperDesktop;

TEST_F(HistoryKeysEndToEnd, TabReachesTheListPageDownScrollsAndTheMenuKeysOpenTheRowsMenu) {
    // An accessibility bus, handed out by the session's registrar, and the application's bridge on
    // as for a screen reader.
    test::PrivateDBus a11yBus;
    ASSERT_TRUE(a11yBus.start()) << "no bus for accessibility";
    AccessibilityRegistrar registrar(desktop.env().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), a11yBus.address());
    ASSERT_TRUE(registrar.registered());
    desktop.env().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

    std::map<QString, QString> r = desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/history_keys_child"),
                                                     {QStringLiteral(KV_SCREENS_DIR)});
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    EXPECT_GT(r["search.ring"].toInt(), 40) << "the focused search field shows no ring";
    // After the search field the seven chips, then the list.
    EXPECT_EQ(r["tabs"], QStringLiteral("8"));
    EXPECT_GT(r["list.ring"].toInt(), 40) << "the current row shows no ring on screen";
    EXPECT_GT(r["scroll.after"].toInt(), r["scroll.before"].toInt()) << "PageDown did not scroll";
    EXPECT_GT(r["row.after"].toInt(), r["row.before"].toInt()) << "PageDown did not move the current row";
    EXPECT_EQ(r["search.menu"], QStringLiteral("1")) << "the Menu key in the search field opened no editing menu";
    EXPECT_EQ(r["search.menuLook"], QStringLiteral("1")) << "the search field's menu is not drawn like the row's";
    // A screen reader hears each row the keys make current, by its name.
    EXPECT_EQ(r["a11y.active"], QStringLiteral("1")) << "the accessibility bridge never came up";
    EXPECT_EQ(r["a11y.focus"], r["a11y.current"]);
    for (const char* k : {"Menu", "F10"}) {
        EXPECT_FALSE(r[QString::fromLatin1(k) + ".expected"].isEmpty()) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".items"], r[QString::fromLatin1(k) + ".expected"]) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".viewable"], QStringLiteral("1")) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".onScreen"], QStringLiteral("1")) << k << ": the menu is not on screen";
        EXPECT_EQ(r[QString::fromLatin1(k) + ".closed"], QStringLiteral("1")) << k << ": Escape did not close the menu";
        EXPECT_EQ(r[QString::fromLatin1(k) + ".focus"], QStringLiteral("1")) << k << ": the list lost the focus";
    }
}

} // namespace
} // namespace kv
