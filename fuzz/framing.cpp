// Line framing against a plain model: the input's first bytes choose the chunk sizes, the rest is the
// stream. A small cap makes overflows frequent.
#include "sources/LineFramer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Feeds the same chunks to a LineFramer and to a string that collects bytes up to each newline,
// and aborts when they disagree. Outcome and buffered size are compared after every chunk, the
// delivered lines once at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t cuts = data[0] % 8 + 1;
    // Keeps the subtraction for length from wrapping below zero; equality leaves an empty stream.
    if (size < 1 + cuts) return 0;
    const std::uint8_t* sizes = data + 1;
    const char* stream = reinterpret_cast<const char*>(data + 1 + cuts);
    const std::size_t length = size - 1 - cuts;
    constexpr qsizetype cap = 16;

    kv::LineFramer framer(cap);
    std::vector<std::string> got, expected;
    std::string model;
    std::size_t pos = 0;
    for (std::size_t i = 0; pos < length; ++i) {
        // Chunks are 1 to 40 bytes, so the loop always advances and one chunk can exceed the cap;
        // the size bytes are reused in turn.
        const std::size_t n = std::min<std::size_t>(length - pos, sizes[i % cuts] % 40 + 1);
        const auto outcome = framer.consume(QByteArrayView(stream + pos, static_cast<qsizetype>(n)),
                                            [&](QByteArrayView line) {
                                                got.emplace_back(line.data(), static_cast<std::size_t>(line.size()));
                                                return true;
                                            });
        for (std::size_t k = pos; k < pos + n; ++k) {
            if (stream[k] == '\n') {
                expected.push_back(model);
                model.clear();
            } else {
                model.push_back(stream[k]);
            }
        }
        // Judged only on the unfinished tail after a whole chunk: 16 bytes fit, 17 overflow, yet a
        // 29-byte line ended within its chunk is still expected.
        const bool overflow = model.size() > static_cast<std::size_t>(cap);
        if (overflow) {
            model.clear();
            // A marker in both lists pins where the overflow fell among the lines.
            got.emplace_back("<overflow>");
            expected.emplace_back("<overflow>");
        }
        if ((outcome == kv::LineFramer::Outcome::overflowed) != overflow) std::abort();
        if (framer.bufferedBytes() != static_cast<qsizetype>(model.size())) std::abort();
        pos += n;
    }
    if (got != expected) std::abort();
    return 0;
}
