// Downloading the release archive: the file, progress, refusals, failures, time limits and cancel.
#include "UpdaterFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;
using Route = LocalHttpsServer::Route;

namespace {

const QString kArchive = QStringLiteral("/download/Kestravine.tar.xz");

// Repeats the alphabet, so byte 26 is 'a' again. Chunks of 1000 bytes start at different letters
// (1000 is 38 * 26 + 12), so a chunk written twice or out of order shows when the file is compared
// with the body.
QByteArray pattern(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

// Drives downloadFile() by itself, without the checksum and unpack steps that follow it in an
// installation. The completion callback fills results, and the stateChanged connection fills
// progress. The time limits run on sched, which the tests advance by hand, while the bytes travel
// over a real local connection and need settle().
struct DownloadTest : UpdaterFixture {
    TempDir work;
    const UM::Release release{QStringLiteral("1.5"), 4096};
    std::vector<UM::DownloadResult> results;
    std::vector<double> progress;

    // Closes the work folder to other users, because downloadFile() refuses one they can enter,
    // then starts recording progress from the updater the fixture built.
    void SetUp() override {
        UpdaterFixture::SetUp();
        ::chmod(QFile::encodeName(work.path()).constData(), 0700);
        watch(*updates);
    }
    // The connection belongs to `u` and ends with it. A test that replaces updates has to call
    // this again, or progress stays empty.
    void watch(UM& u) {
        QObject::connect(&u, &UM::stateChanged, &u, [this](const UM::State& s) {
            if (const auto* d = std::get_if<UM::Downloading>(&s)) progress.push_back(d->progress);
        });
    }
    // Starts downloading `path` as an installation of `release` would.
    void start(const QString& path, std::optional<UM::Release> active = std::nullopt) {
        // The release must be the active one before the transfer starts, since progress is
        // reported as Downloading with that release in it.
        updates->setState(UM::Available{active.value_or(release)});
        updates->installAvailableUpdate();
        // installAvailableUpdate() already announces Downloading with progress 0. Dropping that
        // entry leaves the reports caused by received data, which the tests count and whose first
        // value must be above 0.
        progress.clear();
        // The callback may run before downloadFile() returns, as it does when the folder is
        // refused. results is not cleared here, so a test that starts several downloads clears it
        // between rounds.
        updates->downloadFile(server.url(path), work.path(), [this](UM::DownloadResult r) { results.push_back(std::move(r)); });
    }
    // True as soon as one result is there, so a result left from an earlier round would end the
    // wait at once.
    bool finished() { return settle([&] { return !results.empty(); }); }
    // Hidden and system entries are listed too, so a dot file or a dangling link left behind also
    // counts as a leftover.
    QStringList folder() const { return QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
    // Looks at the first result. No result and a successful download both give nullopt, so
    // comparing with an expected failure fails in either case.
    std::optional<UpdateFailure> failure() const {
        if (results.empty() || !std::holds_alternative<UpdateFailure>(results[0])) return std::nullopt;
        return std::get<UpdateFailure>(results[0]);
    }
    // Gives nullopt for other kinds of failure as well, which keeps a refused answer apart from a
    // broken or timed-out connection.
    std::optional<QNetworkReply::NetworkError> transportCode() const {
        const auto f = failure();
        if (!f || !std::holds_alternative<TransportError>(*f)) return std::nullopt;
        return std::get<TransportError>(*f).code;
    }
};

Route body(QByteArray bytes, Route::Framing framing = Route::Framing::length, qsizetype chunk = 0) {
    Route r;
    r.body = std::move(bytes);
    r.framing = framing;
    r.chunkSize = chunk;
    return r;
}

// Sends the first `n` bytes of a longer body, then holds the connection open.
Route heldAfter(qsizetype n) {
    // All 10000 bytes are announced, so the client goes on waiting after the first `n`. With n =
    // 1000 progress stands at 0.1 until more is sent or a limit ends the transfer.
    Route r = body(pattern(10000));
    r.cutAfter = n;
    r.afterCut = Route::AfterCut::hold;
    return r;
}

} // namespace

TEST_F(DownloadTest, WritesTheBodyIntoANewPrivateFileWithProgressByTheAnnouncedLength) {
    const QByteArray bytes = pattern(300 * 1024);
    server.route(kArchive, body(bytes));
    start(kArchive);
    ASSERT_TRUE(finished());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<QString>(results[0]));
    const QString path = std::get<QString>(results[0]);
    // The pattern is anchored at both ends, so a finished file that still carried a temporary
    // suffix would not match.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                    QStringLiteral("Kestravine-DL-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tar\\.xz")))
                    .match(QFileInfo(path).fileName()).hasMatch()) << qPrintable(path);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(work.path()).absoluteFilePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits besides the permissions, so the mode must be
    // exactly read and write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    // downloadFile() leaves the state at Downloading when it is done; moving on to Verifying is
    // the business of the installation flow.
    EXPECT_EQ(updates->state(), UM::State(UM::Downloading{release, 1.0}));
}

TEST_F(DownloadTest, WithoutALengthTheManifestSizeIsTheDivisorAndProgressStaysWithinOne) {
    // The body is 8000 bytes each time. Divided by 8000 it ends at 1.0 and by 16000 at 0.5. With
    // 10 the first 1000-byte chunk would already give 100, which is cut to 1.0, so allAtOne
    // expects 1.0 from the first report on.
    const struct {
        const char* what;
        Route::Framing framing;
        qint64 manifestBytes;
        double last;
        bool allAtOne;
    } cases[] = {
        {"chunked, as announced", Route::Framing::chunked, 8000, 1.0, false},
        {"chunked, twice as large as announced", Route::Framing::chunked, 16000, 0.5, false},
        {"chunked, larger than announced", Route::Framing::chunked, 10, 1.0, true},
        {"until close, a size of 1", Route::Framing::close, 1, 1.0, true},
    };
    for (const auto& c : cases) {
        server.route(kArchive, body(pattern(8000), c.framing, 1000));
        // Without this the previous round's result would satisfy finished() before the new
        // download had ended.
        results.clear();
        start(kArchive, UM::Release{QStringLiteral("1.5"), c.manifestBytes});
        ASSERT_TRUE(finished()) << c.what;
        EXPECT_TRUE(std::holds_alternative<QString>(results[0])) << c.what;
        ASSERT_FALSE(progress.empty()) << c.what;
        EXPECT_DOUBLE_EQ(progress.back(), c.last) << c.what;
        for (double p : progress) {
            EXPECT_LE(p, 1.0) << c.what;
            if (c.allAtOne) {
                EXPECT_EQ(p, 1.0) << c.what;
            }
        }
    }
}

TEST_F(DownloadTest, ARefusedAnswerIsUnavailableAndLeavesNothingBehind) {
    Route missing = body("not here");
    missing.status = 404;
    Route moved;
    // The redirect points at a route that would answer properly. Following it would therefore
    // succeed, and the server would have the request on record.
    moved.status = 301;
    moved.headers = {{"Location", server.url(QStringLiteral("/elsewhere")).toEncoded()}};
    Route tooLong = body(pattern(5000));
    // Nothing announces the size here, so the ceiling has to be applied to the bytes received:
    // four chunks make exactly 4000, and the fifth passes it. The file has been begun by then and
    // must be removed again.
    Route tooLongUnannounced = body(pattern(5000), Route::Framing::chunked, 1000);
    UM::Options capped = options();
    capped.maxDownloadBytes = 4000;
    updates = make(capped);
    watch(*updates);
    server.serve(QStringLiteral("/elsewhere"), pattern(10));
    const struct {
        const char* what;
        Route route;
    } cases[] = {{"not found", missing}, {"redirect", moved}, {"over the ceiling", tooLong},
                 {"over the ceiling without a length", tooLongUnannounced}};
    for (const auto& c : cases) {
        server.route(kArchive, c.route);
        results.clear();
        start(kArchive);
        ASSERT_TRUE(finished()) << c.what;
        EXPECT_EQ(failure(), UpdateFailure(UpdateError::unavailable())) << c.what;
        EXPECT_EQ(folder(), QStringList()) << c.what;
    }
    EXPECT_FALSE(server.wasAsked(QStringLiteral("/elsewhere")));
    // A plain http address is never sent.
    results.clear();
    // Called directly, because start() builds its address from the HTTPS server. The expected
    // failure is the refusal, not a transport error.
    updates->downloadFile(QUrl(QStringLiteral("http://127.0.0.1:1/x")), work.path(),
                          [this](UM::DownloadResult r) { results.push_back(std::move(r)); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(failure(), UpdateFailure(UpdateError::unavailable()));
    EXPECT_EQ(folder(), QStringList());
}

TEST_F(DownloadTest, ABodyCutShortOrResetIsATransportFailure) {
    for (const auto after : {Route::AfterCut::close, Route::AfterCut::reset}) {
        // The answer announces 100000 bytes and ends after 40000, once with an orderly close and
        // once with a reset. Neither may pass for a complete file.
        Route cut = body(pattern(100000));
        cut.cutAfter = 40000;
        cut.afterCut = after;
        server.route(kArchive, cut);
        results.clear();
        start(kArchive);
        ASSERT_TRUE(finished());
        // Which code is reported is left open, since the two endings need not give the same one.
        EXPECT_TRUE(transportCode().has_value()) << int(after);
        EXPECT_EQ(folder(), QStringList());
    }
}

TEST_F(DownloadTest, AFolderOthersCanEnterIsRefusedBeforeAnyRequest) {
    ::chmod(QFile::encodeName(work.path()).constData(), 0755);
    start(kArchive);
    // There is no settle() before this line: the refusal arrives from within downloadFile(),
    // before anything goes out on the network.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(failure() && std::holds_alternative<FileSystemError>(*failure()));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(folder(), QStringList());
}

TEST_F(DownloadTest, ThirtySecondsWithoutDataIsATimeOut) {
    server.route(kArchive, heldAfter(1000));
    start(kArchive);
    // The idle time counts from the last data received, so the first bytes must have arrived
    // before the clock is moved.
    ASSERT_TRUE(settle([&] { return !progress.empty(); }));
    sched.advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(results.empty());
    sched.advance(0.1);
    // The timer fires inside advance(), so the result is already there. The closing of the
    // connection below passes through real sockets and has to be waited for.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(transportCode(), QNetworkReply::TimeoutError);
    EXPECT_EQ(folder(), QStringList());
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; }));
}

TEST_F(DownloadTest, AWholeDownloadLongerThanFiveMinutesIsATimeOut) {
    server.route(kArchive, heldAfter(10));
    start(kArchive);
    ASSERT_TRUE(settle([&] { return progress.size() == 1; }));
    // A byte every 25 s keeps the idle limit away; the total limit ends it at 300 s.
    for (int i = 1; i <= 11; ++i) {
        // Eleven steps of 25 s make 275 s. Every byte must be seen to arrive before the next step;
        // otherwise the idle time would grow to 50 s and the 30 s limit would end the download
        // instead.
        sched.advance(25s);
        ASSERT_TRUE(results.empty()) << i * 25 << " s";
        server.sendToHeld("x");
        ASSERT_TRUE(settle([&] { return progress.size() == size_t(i + 1); }));
    }
    // 275 + 24.9 is 299.9 s, and the next 0.1 reaches 300. The last byte came at 275 s, so the
    // idle limit would not act before 305 s.
    sched.advance(24.9);
    EXPECT_TRUE(results.empty());
    sched.advance(0.1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(transportCode(), QNetworkReply::TimeoutError);
    EXPECT_EQ(folder(), QStringList());
}

TEST_F(DownloadTest, CancelReturnsToTheOfferAtOnceAndIgnoresWhatFollows) {
    server.route(kArchive, heldAfter(1000));
    start(kArchive);
    ASSERT_TRUE(settle([&] { return !progress.empty(); }));
    ASSERT_EQ(folder().size(), 1);
    // Created after the download is under way, so the one change it may count is the return to
    // Available.
    QSignalSpy states(updates.get(), &UM::stateChanged);
    // The state, the result and the removal of the partial file are checked without running the
    // event loop, so all of them must be done when this call returns.
    updates->cancelDownload();
    EXPECT_EQ(updates->state(), UM::State(UM::Available{release}));
    EXPECT_EQ(updates->activeRelease(), std::nullopt);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(failure(), UpdateFailure(CancellationError{}));
    EXPECT_EQ(folder(), QStringList());
    // These 9000 bytes complete the announced 10000. A transfer still listening could now finish
    // and report success.
    server.sendToHeld(pattern(9000));
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(results.size(), 1u);
    // Passes both the 30 s and the 300 s limit, so a timer that survived the cancel would deliver
    // a second result.
    sched.advance(400s);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(DownloadTest, ACancelInsideTheLastProgressReportRemovesTheFinishedFile) {
    server.route(kArchive, body(pattern(50000)));
    QObject::connect(updates.get(), &UM::stateChanged, updates.get(), [this](const UM::State& s) {
        const auto* d = std::get_if<UM::Downloading>(&s);
        // The cancel runs inside the updater's own progress report, with the whole body received.
        // The code that sent the report must notice on its return that the download is over, and
        // not deliver the finished path as a second result.
        if (d && d->progress == 1.0) updates->cancelDownload();
    });
    start(kArchive);
    ASSERT_TRUE(finished());
    // The reply's own end, had it not been dropped, would arrive with the connection's close.
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(failure(), UpdateFailure(CancellationError{}));
    EXPECT_EQ(updates->state(), UM::State(UM::Available{release}));
    EXPECT_EQ(folder(), QStringList());
}

TEST_F(DownloadTest, StopCancelsADownloadLikeTheCancelControl) {
    server.route(kArchive, heldAfter(1000));
    updates->configureAutomaticChecks(true);
    start(kArchive);
    ASSERT_TRUE(settle([&] { return !progress.empty(); }));
    updates->stop();
    EXPECT_EQ(updates->state(), UM::State(UM::Available{release}));
    EXPECT_EQ(failure(), UpdateFailure(CancellationError{}));
    EXPECT_EQ(folder(), QStringList());
    // Automatic checks were switched on above, so the zero covers whatever they had scheduled as
    // well as the download's time limits.
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(DownloadTest, CancelOutsideADownloadStopsTransfersButLeavesTheStateAlone) {
    // A Cancel click racing the end of the download, or stop() while verifying, must not offer the
    // release again beside the flow that is still running.
    updates->setState(UM::Available{release});
    updates->installAvailableUpdate();
    updates->setState(UM::Verifying{release});
    updates->cancelDownload();
    EXPECT_EQ(updates->state(), UM::State(UM::Verifying{release}));
    // The active release is dropped although the state stays at Verifying.
    EXPECT_EQ(updates->activeRelease(), std::nullopt);
}

TEST_F(DownloadTest, TheRequestNamesTheInstalledVersion) {
    server.serve(kArchive, pattern(10));
    start(kArchive);
    ASSERT_TRUE(finished());
    TempDir bare; // an application folder without Info.json
    UM::Options o = options();
    o.appFolder = bare.path();
    updates = make(o);
    results.clear();
    start(kArchive);
    ASSERT_TRUE(finished());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), QByteArray("Kestravine/1.4"));
    // Without an Info.json to read the version from, the header falls back to 1.
    EXPECT_EQ(server.requests()[1].header("User-Agent"), QByteArray("Kestravine/1"));
    EXPECT_EQ(server.requests()[1].method, QByteArray("GET"));
    EXPECT_EQ(server.requests()[1].header("Cookie"), QByteArray());
}
