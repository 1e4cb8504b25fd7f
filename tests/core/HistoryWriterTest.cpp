// The history writer when its thread could not be started (thread creation can fail under limits):
// every job is still written, on the thread that hands it over, and reported as usual; waiting for a
// job (at quitting, before sleep) returns instead of hanging.
#include "core/HistoryWriter.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using namespace kv::test;

TEST(HistoryWriter, WithoutItsThreadJobsAreWrittenByTheCallerAndReported) {
    TempDir dir;
    HistoryWriter writer(QStringLiteral("test.history"), nullptr, [](QThread&) {}); // never started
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
