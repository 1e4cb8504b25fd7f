// The history writer when its thread could not be started (thread creation can fail under limits):
// every job is still written, on the thread that hands it over, and reported as usual; waiting for a
// job (at quitting, before sleep) returns instead of hanging. A process out of descriptors still gets
// its writer thread, and the job that could not be saved is saved by the next.
#include "core/HistoryWriter.h"
#include "support/NoDescriptorsLeft.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using namespace kv::test;

TEST(HistoryWriter, WithoutItsThreadJobsAreWrittenByTheCallerAndReported) {
    TempDir dir;
    HistoryWriter writer(QStringLiteral("test.history"), nullptr, [](std::thread&, std::function<void()>) { return false; });
    std::vector<HistoryWriter::Outcome> reports;
    const auto report = [&](const HistoryWriter::Outcome& o) { reports.push_back(o); };
    const auto bytes = [](const char* text) { return [text](const ByteSink& out) { return out(text); }; };

    writer.submitAndWait({{dir.file("events.json"), bytes("[1]")}, {dir.file("state.json"), bytes("{}")}}, report);
    EXPECT_EQ(readBytes(dir.file("events.json")), QByteArray("[1]"));
    EXPECT_EQ(readBytes(dir.file("state.json")), QByteArray("{}"));

    writer.submit({{dir.file("events.json"), bytes("[2]")},
                   {dir.file("state.json"), [](const ByteSink&) { return false; }}}, // encoding fails
                  report);
    EXPECT_EQ(readBytes(dir.file("events.json")), QByteArray("[2]")) << "written before submit returns";
    EXPECT_TRUE(reports.empty()) << "reports arrive queued, as from the thread";

    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 10'000));
    EXPECT_EQ(reports[0].written, 2u);
    EXPECT_FALSE(reports[0].failed);
    EXPECT_EQ(reports[1].written, 1u);
    EXPECT_TRUE(reports[1].failed);
}

TEST(HistoryWriter, OutOfDescriptorsTheWriterThreadStillRunsAndTheNextJobSavesWhatOneCouldNot) {
    if (const char* why = NoDescriptorsLeft::unusableBecause()) GTEST_SKIP() << why;
    TempDir dir;
    std::vector<HistoryWriter::Outcome> reports;
    const auto report = [&](const HistoryWriter::Outcome& o) { reports.push_back(o); };
    const auto bytes = [](const char* text) { return [text](const ByteSink& out) { return out(text); }; };
    {
        HistoryWriter writer(QStringLiteral("test.history"));
        {
            NoDescriptorsLeft none;
            // The thread is made now, with no descriptor to spare: a thread that needed an event
            // loop would end the process here.
            writer.submitAndWait({{dir.file("events.json"), bytes("[1]")}}, report);
            EXPECT_TRUE(writer.threadRunning());
        }
        writer.submitAndWait({{dir.file("events.json"), bytes("[2]")}}, report);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 10'000));
    }
    EXPECT_TRUE(reports[0].failed) << "no file could be opened";
    EXPECT_EQ(reports[1].written, 1u);
    EXPECT_EQ(readBytes(dir.file("events.json")), QByteArray("[2]"));
}

TEST(HistoryWriter, AThreadThatCouldNotBeMadeIsTriedAgainWithTheNextJob) {
    TempDir dir;
    int tries = 0;
    HistoryWriter writer(QStringLiteral("test.history"), nullptr, [&](std::thread& t, std::function<void()> body) {
        if (++tries == 1) return false;
        t = std::thread(std::move(body));
        return true;
    });
    const auto bytes = [](const char* text) { return [text](const ByteSink& out) { return out(text); }; };
    writer.submit({{dir.file("events.json"), bytes("[1]")}}, {});
    EXPECT_FALSE(writer.threadRunning());
    writer.submitAndWait({{dir.file("events.json"), bytes("[2]")}}, {});
    EXPECT_TRUE(writer.threadRunning());
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(readBytes(dir.file("events.json")), QByteArray("[2]"));
}
