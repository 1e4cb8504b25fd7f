/*
 * Runs requestQuitApp against one fixed process table and checks two results per row: the answer
 * it returns and the pids it signalled, in order. Each row builds its own FakeProcessTable, so
 * refusals and signals recorded for one row can't leak into the next.
 */
#include "FakeProcessTable.h"
#include "core/QuitRequest.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

TEST(QuitRequest, AnswersFromTheMatchingProcesses) {
    // Passed as the caller's own pid. Its table entry matches org.ex.Self by name, yet that row
    // expects no signal.
    const pid_t self = 500;
    const std::vector<RunningProcess> table = {
        {10, "org.ex.Notes", std::nullopt, 1}, {11, "org.ex.NotesHelper", std::nullopt, 1},
        {12, "org.ex.notes", std::nullopt, 1}, {13, "org.ex.Notes", std::nullopt, 1},
        {self, "org.ex.Self", std::nullopt, 1}, {14, "", std::nullopt, 1},
    };
    const struct {
        const char* app;
        std::set<pid_t> refusing;
        // nullopt means at least one process was asked and none refused.
        std::optional<QString> answer;
        std::vector<pid_t> signalled;
    } cases[] = {
        // Exact, case-sensitive matches only; every instance is asked, in table order.
        {"org.ex.Notes", {}, std::nullopt, {10, 13}},
        // The first declines: the second is still asked.
        {"org.ex.Notes", {10}, kQuitDeclined, {10, 13}},
        {"org.ex.NotesHelper", {11}, kQuitDeclined, {11}},
        // Only this process has it, or nobody does.
        {"org.ex.Self", {}, kQuitUnavailable, {}},
        {"org.ex.Gone", {}, kQuitUnavailable, {}},
        {"org.ex", {}, kQuitUnavailable, {}},
        {"", {}, kQuitUnavailable, {}},
    };
    for (const auto& c : cases) {
        FakeProcessTable fake;
        fake.processes = table;
        fake.refusing = c.refusing;
        EXPECT_EQ(requestQuitApp(QString::fromUtf8(c.app), fake, self), c.answer) << c.app;
        EXPECT_EQ(fake.signalled, c.signalled) << c.app;
    }
}
