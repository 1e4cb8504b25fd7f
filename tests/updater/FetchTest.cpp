// Fetching the manifest and checksum list: only a whole 200 answer from the very https URL asked.
#include "UpdaterFixture.h"
#include "updater/HttpTransfer.h"

#include <QTcpServer>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;
using Route = LocalHttpsServer::Route;

namespace {

// Runs fetchUpdateData() against the local HTTPS server and keeps the last answer, which is either
// the body or an UpdateFailure. Tests that only need the answer use fetch(); those that move the
// clock or use another address call start() and wait themselves.
struct FetchTest : UpdaterFixture {
    // Starts a fetch; the result lands in `result`.
    std::optional<UM::FetchResult> result;
    // Clears the former answer first, because the waits end as soon as result holds something. The
    // updater is a parameter so that one with other options can be asked.
    void start(UM& u, const QUrl& url) {
        result.reset();
        u.fetchUpdateData(url, [this](UM::FetchResult r) { result = std::move(r); });
    }
    // If no answer comes, the failed expectation is recorded and a CancellationError is returned.
    // Neither isUnavailable() nor transportError() accepts that, so a missing answer cannot pass
    // for an expected failure.
    UM::FetchResult fetch(const QString& path, UM* u = nullptr) {
        start(u ? *u : *updates, server.url(path));
        EXPECT_TRUE(settle([&] { return result.has_value(); })) << qPrintable(path);
        return result.value_or(UpdateFailure(CancellationError{}));
    }
    // Compares the whole failure, so a transport error does not count as unavailable.
    static bool isUnavailable(const UM::FetchResult& r) {
        const auto* f = std::get_if<UpdateFailure>(&r);
        return f && *f == UpdateFailure(UpdateError::unavailable());
    }
    // Returns the error itself rather than its code, since the certificate test also reads the
    // message.
    static std::optional<TransportError> transportError(const UM::FetchResult& r) {
        const auto* f = std::get_if<UpdateFailure>(&r);
        if (!f || !std::holds_alternative<TransportError>(*f)) return std::nullopt;
        return std::get<TransportError>(*f);
    }
};

Route answer(int status, QByteArray body, QList<LocalHttpsServer::Header> headers = {}) {
    Route r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

} // namespace

TEST_F(FetchTest, ReturnsTheBodyOfAWholeOkAnswer) {
    server.serve(QStringLiteral("/download/release.json"), R"({"version":"1.5","bytes":10})");
    const auto r = fetch(QStringLiteral("/download/release.json"));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(r));
    EXPECT_EQ(std::get<QByteArray>(r), QByteArray(R"({"version":"1.5","bytes":10})"));
    // Also up to the cap exactly, and an empty body.
    server.serve(QStringLiteral("/full"), QByteArray(UM::kFetchMaxBytes, 'a'));
    // The cap is inclusive: exactly kFetchMaxBytes is still accepted, and one byte more is refused
    // in the next test. Had the fetch failed, std::get would throw and so fail the test.
    EXPECT_EQ(std::get<QByteArray>(fetch(QStringLiteral("/full"))).size(), UM::kFetchMaxBytes);
    server.serve(QStringLiteral("/empty"), {});
    EXPECT_EQ(std::get<QByteArray>(fetch(QStringLiteral("/empty"))), QByteArray());
}

TEST_F(FetchTest, RefusesOtherAnswersAsUnavailable) {
    // One byte over the cap, with no length announced. The excess can be noticed only by counting
    // what arrives.
    Route noLength = answer(200, QByteArray(UM::kFetchMaxBytes + 1, 'a'));
    noLength.framing = Route::Framing::close;
    Route chunked = answer(200, QByteArray(UM::kFetchMaxBytes + 1, 'a'));
    chunked.framing = Route::Framing::chunked;
    chunked.chunkSize = 4096;
    // The 204 is a success in HTTP terms and is refused all the same, because 200 is the one
    // status accepted.
    const struct {
        const char* what;
        Route route;
    } cases[] = {
        {"no content", answer(204, {})},
        {"not found", answer(404, "missing")},
        {"server error", answer(500, "oops")},
        {"moved", answer(301, "", {{"Location", server.url(QStringLiteral("/target")).toEncoded()}})},
        {"found", answer(302, "", {{"Location", server.url(QStringLiteral("/target")).toEncoded()}})},
        {"over the cap with a length", answer(200, QByteArray(UM::kFetchMaxBytes + 1, 'a'))},
        {"over the cap without a length", noLength},
        {"over the cap, chunked", chunked},
    };
    // The target has a good answer ready, so a followed redirect would return a body instead of
    // the expected failure.
    server.serve(QStringLiteral("/target"), "redirected");
    for (const auto& c : cases) {
        server.route(QStringLiteral("/case"), c.route);
        EXPECT_TRUE(isUnavailable(fetch(QStringLiteral("/case")))) << c.what;
    }
    EXPECT_FALSE(server.wasAsked(QStringLiteral("/target"))) << "a redirect's target is never contacted";
}

TEST_F(FetchTest, AnUntrustedOrMisnamedCertificateGivesTheTransportError) {
    server.serve(QStringLiteral("/r"), "x");
    // The system authorities do not know the test authority.
    UM::Options systemTrust = options();
    // Without a certificate list of its own the updater falls back to the system's authorities.
    systemTrust.caCertificates.reset();
    auto untrusting = make(systemTrust);
    const auto untrusted = transportError(fetch(QStringLiteral("/r"), untrusting.get()));
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->code, QNetworkReply::SslHandshakeFailedError);

    // The default updater trusts the test authority, so here the handshake fails over the host
    // name. Both cases give the same code; the message tells them apart.
    LocalHttpsServer misnamed(TestCertificates::get().otherHost);
    misnamed.serve(QStringLiteral("/r"), "x");
    start(*updates, misnamed.url(QStringLiteral("/r")));
    ASSERT_TRUE(settle([&] { return result.has_value(); }));
    const auto wrongName = transportError(*result);
    ASSERT_TRUE(wrongName);
    EXPECT_EQ(wrongName->code, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(wrongName->message.contains(QStringLiteral("host name"))) << qPrintable(wrongName->message);
    // The handshake fails before any request is sent, so the server does not learn what was asked
    // for.
    EXPECT_TRUE(misnamed.requests().isEmpty());
}

TEST_F(FetchTest, APlainHttpUrlIsUnavailableWithoutAnyConnection) {
    // Nothing accepts connections from this listener, so an attempt would stay in its queue and
    // show in hasPendingConnections().
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress(QHostAddress::LocalHost), 0));
    for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/download/release.json").arg(plain.serverPort()),
                               QStringLiteral("ftp://127.0.0.1:%1/release.json").arg(plain.serverPort()),
                               QStringLiteral("https:///release.json")}) {
        // Besides the two wrong schemes, the list holds an https address without a host, which is
        // refused in the same way.
        start(*updates, QUrl(url));
        ASSERT_TRUE(settle([&] { return result.has_value(); })) << qPrintable(url);
        EXPECT_TRUE(isUnavailable(*result)) << qPrintable(url);
    }
    QTest::qWait(50); // a connection attempt, had there been one, would have reached the listener by now
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST_F(FetchTest, FifteenSecondsWithoutDataIsATimeOut) {
    Route stall;
    stall.stall = true;
    server.route(QStringLiteral("/download/release.json"), stall);
    start(*updates, server.url(QStringLiteral("/download/release.json")));
    // The request must have reached the server before the clock moves; from then on the server
    // sends nothing at all.
    ASSERT_TRUE(settle([&] { return server.requests().size() == 1; }));
    sched.advance(14.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    sched.advance(0.1);
    ASSERT_TRUE(result.has_value());
    const auto timeout = transportError(*result);
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->code, QNetworkReply::TimeoutError);
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; })) << "the timed-out request is aborted";
}

TEST_F(FetchTest, ATrickledAnswerEndsAtTheSixtySecondTotalLimit) {
    // A 37-byte manifest sent a byte every 10 s never trips the idle limit; the total limit ends it.
    Route trickle = answer(200, QByteArray(37, 'a'));
    // One byte at first and five from the loop make 6 of the announced 37, so the body never
    // completes.
    trickle.cutAfter = 1;
    trickle.afterCut = Route::AfterCut::hold;
    server.route(QStringLiteral("/download/release.json"), trickle);
    start(*updates, server.url(QStringLiteral("/download/release.json")));
    // A fetch reports no progress of its own, so the test takes the transfer from among the
    // updater's children and counts the pieces there. The handler is set before the event loop
    // runs again, so the first byte is counted too.
    auto* transfer = updates->findChild<HttpTransfer*>();
    ASSERT_NE(transfer, nullptr);
    int pieces = 0;
    transfer->onProgress = [&](qint64, qint64) { ++pieces; };
    ASSERT_TRUE(settle([&] { return pieces == 1; }));
    for (int i = 1; i <= 5; ++i) {
        sched.advance(10s);
        ASSERT_FALSE(result.has_value()) << i * 10 << " s";
        server.sendToHeld("a");
        // The byte must have arrived before the next step. Two steps without data would make 20 s
        // and trip the 15 s idle limit.
        ASSERT_TRUE(settle([&] { return pieces == i + 1; })) << i * 10 << " s";
    }
    // Five steps of 10 s and these 9.9 make 59.9 s, and the last 0.1 reaches 60. The idle time is
    // then 10 s, still below its limit.
    sched.advance(9.9);
    EXPECT_FALSE(result.has_value());
    sched.advance(0.1);
    ASSERT_TRUE(result.has_value());
    const auto timeout = transportError(*result);
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->code, QNetworkReply::TimeoutError);
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; })) << "the timed-out request is aborted";
}
