// The author credit: its timeline values, the monogram's highlight, when the timeline runs, and the
// link it opens.
#include "SettingsRig.h"
#include "UrlCatcher.h"

#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "settings/CreatorCredit.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QEnterEvent>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace kv::test {
namespace {

TEST(CreditFrame, ValuesAtChosenTimes) {
    const struct {
        double t, pulse, phase, angle, dot;
    } cases[] = {
        {0, 0, 0, 0, 0.55},
        {1.3, 0.5, 1.3 / 3.6, 1.3 / 5.5 * 360, 0.55 + 0.45 * std::sin(2.6 * 1.3)},
        {2.6, 0, 2.6 / 3.6, 2.6 / 5.5 * 360, 0.55 + 0.45 * std::sin(6.76)},
        {11.0, 11.0 / 2.6 - 4, 11.0 / 3.6 - 3, 0, 0.55 + 0.45 * std::sin(28.6)},
    };
    for (const auto& c : cases) {
        const CreditFrame f = CreditFrame::at(c.t, false);
        EXPECT_NEAR(f.pulse, c.pulse, 1e-9) << c.t;
        EXPECT_NEAR(f.phase, c.phase, 1e-9) << c.t;
        EXPECT_NEAR(std::fmod(f.angle, 360), c.angle, 1e-9) << c.t;
        EXPECT_NEAR(f.dot, c.dot, 1e-9) << c.t;
    }
    EXPECT_EQ(CreditFrame::at(1.3, true).dot, 0.85);
}

TEST(CreatorCredit, HighlightRunsAlongTheM) {
    EXPECT_EQ(CreatorCredit::highlight(0), std::nullopt);
    const auto half = CreatorCredit::highlight(0.5);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->first, 0.325, 1e-9);
    EXPECT_NEAR(half->second, 0.675, 1e-9);
    EXPECT_EQ(CreatorCredit::highlight(1), std::nullopt); // from 1 to 1: gone
    const auto late = CreatorCredit::highlight(0.9);
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->first, 0.865, 1e-9);
    EXPECT_EQ(late->second, 1);
    // The piece between two fractions starts and ends on the M.
    const QPainterPath whole = CreatorCredit::monogramPiece(QSizeF(28, 28), 0, 1);
    EXPECT_EQ(whole.elementAt(0), CreatorCredit::monogramPath(QSizeF(28, 28)).elementAt(0));
    EXPECT_TRUE(CreatorCredit::monogramPiece(QSizeF(28, 28), 0.5, 0.5).isEmpty());
}

TEST(CreatorCredit, TextsAndLink) {
    EXPECT_EQ(CreatorCredit::website(), QUrl("https://" + CreatorCredit::authorDomain() + "/"));
    EXPECT_EQ(CreatorCredit::accessibleLabel(),
              "Made by " + CreatorCredit::authorName() + ", visit " + CreatorCredit::authorDomain());
    EXPECT_EQ(CreatorCredit::helpText(), "Open " + CreatorCredit::authorDomain() + " in your browser");
    EXPECT_TRUE(CreatorCredit::versionLine().startsWith(CreatorCredit::authorDomain() + " · Kestravine Version "));

    SettingsRig rig;
    CreatorCredit credit(&rig.viewport);
    credit.resize(credit.sizeHint().expandedTo(QSize(500, 0)));
    UrlCatcher catcher(QStringLiteral("https"));
    QTest::mouseClick(&credit, Qt::LeftButton, {}, QPoint(credit.width() - 20, credit.height() / 2)); // the pill
    QTest::mouseClick(&credit, Qt::LeftButton, {}, QPoint(4, 4));
    const QString site = CreatorCredit::website().toString(QUrl::FullyEncoded);
    EXPECT_EQ(catcher.opened, (QStringList{site, site}));
}

// The card drawn on the panel's dark glass.
QImage onDark(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Where no browser is installed the card is no link, and a click neither opens nor reports anything.
TEST(CreatorCredit, IsALinkOnlyWhereTheDesktopCanOpenTheSite) {
    QList<QUrl> opened;
    bool browser = false;
    DesktopOpener::setSystemProbe({[] { return true; }, [&browser](const QString&) { return browser; },
                                   [&opened](const QUrl& url) { opened << url; }});
    SettingsRig rig;
    CreatorCredit credit(&rig.viewport);
    credit.resize(credit.sizeHint().expandedTo(QSize(500, 0)));
    credit.show();
    EXPECT_FALSE(credit.isLink());
    EXPECT_TRUE(credit.toolTip().isEmpty());
    EXPECT_NE(credit.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(credit.focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(&credit, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(opened.isEmpty());
    // Plain text: the pointer over it changes nothing, and no pill (capsule, arrow) is drawn.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(&credit, &enter);
    EXPECT_FALSE(credit.hovered());
    const QImage plain = onDark(credit);

    browser = true; // installed meanwhile: the card is a link the next time it is shown
    credit.hide();
    credit.show();
    EXPECT_TRUE(credit.isLink());
    EXPECT_EQ(credit.toolTip(), CreatorCredit::helpText());
    EXPECT_EQ(credit.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(credit.focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(&credit, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(opened, QList<QUrl>{CreatorCredit::website()});
    const QImage link = onDark(credit);

    // Inside the pill's capsule, left of its text: lit by the capsule's fill only where the card is a link.
    const qreal domainWidth =
        std::ceil(QFontMetricsF(Theme::systemFont(10, QFont::DemiBold)).horizontalAdvance(CreatorCredit::authorDomain()));
    const int capsuleLeft = credit.width() - 12 - int(std::ceil(10 + domainWidth + 5 + Symbol::side(9) + 10));
    const QPoint inside(capsuleLeft + 4, credit.height() / 2);
    EXPECT_GT(qGray(link.pixel(inside)), qGray(plain.pixel(inside)) + 5) << "the capsule, drawn for the link only";
    DesktopOpener::setSystemProbe(DesktopOpener::standard());
}

TEST(CreatorCredit, TicksTwentyTimesASecondOnlyWhileShownAndMoving) {
    SettingsRig rig;
    rig.clock.advance(seconds(1000.3));
    CreatorCredit credit(&rig.viewport);
    credit.setAttribute(Qt::WA_DontShowOnScreen);
    credit.show();
    // The panel is not on screen yet: paused, drawn at t = 0.
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 0);
    EXPECT_EQ(credit.drawnTime(), 0);
    EXPECT_EQ(credit.frame().pulse, 0);

    rig.viewport.setIsVisible(true);
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 20);
    EXPECT_GT(credit.drawnTime(), 0);

    rig.viewport.setIsVisible(false);
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 20);
    EXPECT_EQ(credit.drawnTime(), 0); // not the last tick's time

    rig.viewport.setIsVisible(true);
    setReduceMotion(true);
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 20);
    EXPECT_EQ(credit.frame().dot, 0.85);
    EXPECT_EQ(credit.frame().angle, 0);

    setReduceMotion(false);
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 40);

    credit.hide(); // its section is not the one shown
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 40);
    credit.show();
    rig.sched.advance(1.0);
    EXPECT_EQ(credit.ticks(), 60);
}

TEST(CreatorCredit, HoverEasesInUnlessMotionIsReduced) {
    SettingsRig rig;
    UrlCatcher browser(QStringLiteral("https")); // a link: plain text has no hover look
    CreatorCredit credit(&rig.viewport);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&credit, &enter);
    EXPECT_TRUE(credit.hovered());
    EXPECT_EQ(credit.hoverProgress(), 0);
    rig.sched.advance(0.1);
    EXPECT_GT(credit.hoverProgress(), 0.5); // ease-out: more than half way at half time
    EXPECT_LT(credit.hoverProgress(), 1);
    rig.sched.advance(0.15);
    EXPECT_EQ(credit.hoverProgress(), 1);

    setReduceMotion(true);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&credit, &leave);
    EXPECT_EQ(credit.hoverProgress(), 0);
}

} // namespace
} // namespace kv::test

