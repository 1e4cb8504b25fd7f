/*
 * Feeds byte chunks to a framer that cuts them into lines at line feeds and passes each finished
 * line to a callback. What follows the last line feed is buffered for the next chunk, up to a
 * fixed cap. The outcome tells whether the chunk was framed, the buffer overflowed or the callback
 * asked to stop.
 */
#include "sources/LineFramer.h"
#include "sources/SensorLogMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv;

namespace {

struct Framer {
    LineFramer framer{SensorLogMonitor::kMaxBufferedBytes};
    std::vector<std::string> lines;

    // The callback gets a view that does not own its bytes, so each line is copied into a string.
    // Returning true asks for the next line.
    LineFramer::Outcome feed(const std::string& chunk) {
        return framer.consume(QByteArrayView(chunk), [this](QByteArrayView line) {
            lines.emplace_back(line.data(), static_cast<std::size_t>(line.size()));
            return true;
        });
    }
};

} // namespace

TEST(LineFramer, LinesAcrossAndWithinChunks) {
    Framer f;
    EXPECT_EQ(f.feed("one\ntwo\n"), LineFramer::Outcome::framed);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(f.framer.bufferedBytes(), 0); // a chunk ending in a line feed leaves nothing

    f.lines.clear();
    f.feed("thr");
    f.feed("e");
    EXPECT_TRUE(f.lines.empty());
    // Completes "thr" and "e" to "three\r", then gives an empty line for the second line feed, and
    // leaves the 2 bytes "fo" waiting.
    f.feed("e\r\n\nfo");
    EXPECT_EQ(f.lines, (std::vector<std::string>{"three\r", ""})); // the carriage return stays
    EXPECT_EQ(f.framer.bufferedBytes(), 2);
    f.feed("ur\n");
    EXPECT_EQ(f.lines.back(), "four");
}

TEST(LineFramer, KeepsAtMostTheCapOfAnUnfinishedLine) {
    const qsizetype cap = SensorLogMonitor::kMaxBufferedBytes;
    ASSERT_EQ(cap, 262144);
    Framer f;
    // This chunk is longer than the cap, yet it fits: "done" is passed on and only the cap minus
    // one bytes after it are buffered. One more x fills the buffer exactly, which is still
    // allowed, and the next one overflows it and empties it.
    EXPECT_EQ(f.feed("done\n" + std::string(cap - 1, 'x')), LineFramer::Outcome::framed);
    EXPECT_EQ(f.feed("x"), LineFramer::Outcome::framed);
    EXPECT_EQ(f.framer.bufferedBytes(), cap);
    EXPECT_EQ(f.feed("x"), LineFramer::Outcome::overflowed);
    EXPECT_EQ(f.framer.bufferedBytes(), 0);
    // The rest of the long line arrives as the start of a new one.
    f.feed("xx\nnext\n");
    EXPECT_EQ(f.lines, (std::vector<std::string>{"done", "xx", "next"}));
}

TEST(LineFramer, StopsWhenTheCallbackSaysSo) {
    LineFramer framer(16);
    std::vector<std::string> seen;
    const auto outcome = framer.consume("a\nb\nc", [&](QByteArrayView line) {
        seen.emplace_back(line.data(), static_cast<std::size_t>(line.size()));
        // The buffer is cleared in the middle of consume, which must cope with that. After the
        // false, "b" is not delivered and "c" is not kept for later.
        framer.clear(); // as releasing the stream does
        return false;
    });
    EXPECT_EQ(outcome, LineFramer::Outcome::stopped);
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_EQ(framer.bufferedBytes(), 0);
}
