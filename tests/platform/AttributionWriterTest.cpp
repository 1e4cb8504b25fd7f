// The change writer of the log tool stand-in, writing into a real pipe: the first line, one line per
// change of the set, one line for several changes in one turn of the event loop, the order of entries,
// and a reader that goes away.
#include "platform/linux/sensorlog/AttributionWriter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace kv;

namespace {

class WriterPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        writer = std::make_unique<AttributionWriter>(fds[1]);
    }
    void TearDown() override {
        writer.reset();
        if (fds[0] >= 0) ::close(fds[0]);
        ::close(fds[1]);
    }
    // The messages of every line written so far, after the current turn of the event loop ended.
    QStringList messages() {
        QCoreApplication::processEvents();
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        QStringList out;
        if (n <= 0) return out;
        for (const QByteArray& line : QByteArray(buf, n).split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            EXPECT_EQ(o.value("messageType").toString(), "Default");
            EXPECT_EQ(o.value("processID").toInteger(), getpid());
            EXPECT_EQ(o.value("timestamp").toString().size(), 31) << o.value("timestamp").toString().toStdString();
            out << o.value("eventMessage").toString();
        }
        return out;
    }
    static QString changedTo(const QString& array) { return "Active activity attributions changed to " + array; }

    int fds[2] = {-1, -1};
    std::unique_ptr<AttributionWriter> writer;
};

} // namespace

TEST_F(WriterPipe, FirstLineThenOneLinePerChangeOfTheSet) {
    writer->writeNow();
    EXPECT_EQ(messages(), QStringList{changedTo("[]")});

    writer->set("mic", {{"org.rec.Recorder", "rec"}});
    EXPECT_EQ(messages(), QStringList{changedTo(R"(["mic:org.rec.Recorder"])")});

    // The same set again, or users that give the same entries: nothing.
    writer->set("mic", {{"org.rec.Recorder", "rec"}, {"org.rec.Recorder", "other"}});
    EXPECT_EQ(messages(), QStringList{});

    writer->set("mic", {});
    EXPECT_EQ(messages(), QStringList{changedTo("[]")});
    EXPECT_EQ(writer->linesWritten(), 3);
}

TEST_F(WriterPipe, ChangesInOneTurnMakeOneLineInKindThenCodePointOrder) {
    writer->writeNow();
    messages();
    writer->set("loc", {{"System Services", ""}, {"org.maps.Maps", ""}});
    writer->set("cam", {{"zoom", ""}, {"\u00e9cran", ""}, {"Zebra", ""}});
    writer->set("mic", {{"b", ""}, {"a", ""}});
    EXPECT_EQ(messages(), QStringList{changedTo(
                              R"(["mic:a","mic:b","cam:Zebra","cam:zoom","cam:écran","loc:System Services","loc:org.maps.Maps"])")});
    // A change and its undoing within one turn write nothing.
    writer->set("mic", {});
    writer->set("mic", {{"a", ""}, {"b", ""}});
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(WriterPipe, NothingBeforeTheFirstLine) {
    writer->set("mic", {{"a", ""}});
    EXPECT_EQ(messages(), QStringList{});
    writer->writeNow();
    EXPECT_EQ(messages(), QStringList{changedTo(R"(["mic:a"])")});
}

TEST_F(WriterPipe, AReaderThatClosesEndsTheWriting) {
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    int closed = 0;
    writer->onClosed = [&] { ++closed; };
    writer->writeNow();
    ::close(fds[0]);
    fds[0] = -1;
    writer->set("mic", {{"a", ""}});
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    writer->set("mic", {{"b", ""}});
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(writer->linesWritten(), 1);
    std::signal(SIGPIPE, old);
}
