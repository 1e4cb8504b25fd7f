// The two parsers of lsof's field output: captures of real runs, and the same format edited for the
// cases a capture rarely shows.
#include "inspector/ConnectionSnapshot.h"
#include "inspector/FileHolders.h"
#include "inspector/LsofFields.h"
#include "Printers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kv {
namespace {

using Conn = ConnectionSnapshot::Entry;
using Holder = FileHolders::Entry;

// Reads a captured lsof output whole. A file that cannot be opened is reported by name and gives
// empty bytes, so the caller's comparison fails as well.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(KV_FIXTURES "/lsof/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// One record: its fields, each ended by NUL, then the record's NUL + line feed.
QByteArray rec(std::initializer_list<const char*> fields) {
    // rec({"p12", "cweb"}) gives the ten bytes p12, NUL, cweb, NUL, line feed. A field is a C
    // string, so it cannot hold a NUL itself; inputs that need stray ones are spelled out with an
    // explicit length.
    QByteArray r;
    for (const char* f : fields) r += QByteArray(f) + '\0';
    return r + '\n';
}

// Accepted are one optional sign and ASCII digits within 64 bits. INT64_MAX passes and one more
// gives nullopt instead of wrapping. Blanks are not trimmed, and digits of other scripts don't
// count.
TEST(LsofFields, ProcessIds) {
    struct Case {
        QByteArray value;
        std::optional<std::int64_t> pid;
    } cases[] = {
        {"12", 12},
        {"+5", 5},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"1a", std::nullopt},
        {"\xd9\xa1\xd9\xa2", std::nullopt}, // Arabic-Indic digits
    };
    for (const Case& c : cases) EXPECT_EQ(lsof::processId(c.value), c.pid) << c.value.toStdString();
}

// -F0pcnT asks for NUL-ended fields: process id, command, name and TCP information. These are the
// p, c, n and T tags the parser reads. The state filter keeps listeners out before parsing.
TEST(ConnectionSnapshot, ArgumentsSelectTheTwoStatesAndFieldOutput) {
    EXPECT_EQ(ConnectionSnapshot::arguments(),
              (QStringList{"-iTCP", "-sTCP:ESTABLISHED,SYN_SENT", "-F0pcnT"}));
}

// Entries are written as pid, process, remote endpoint, local address, state. The expected list is
// ordered by endpoint first and local address second: the three entries for port 36637 follow each
// other by local port, 38130, 38132, 38146.
TEST(ConnectionSnapshot, CaptureOfLoopbackSockets) {
    const std::vector<Conn> entries = ConnectionSnapshot::parse(fixture("connections.bin"));
    const std::vector<Conn> expected{
        {17942, "python3", "127.0.0.1:34648", "127.0.0.1:56803", "ESTABLISHED"},
        {17942, "python3", "127.0.0.1:36637", "127.0.0.1:38130", "ESTABLISHED"},
        {17942, "python3", "127.0.0.1:36637", "127.0.0.1:38132", "SYN_SENT"},
        {17942, "python3", "127.0.0.1:36637", "127.0.0.1:38146", "SYN_SENT"},
        {17942, "python3", "127.0.0.1:56803", "127.0.0.1:34648", "ESTABLISHED"},
        {17942, "python3", "[::1]:37090", "[::1]:46235", "ESTABLISHED"},
        {17942, "python3", "[::1]:46235", "[::1]:37090", "ESTABLISHED"},
    };
    EXPECT_EQ(entries, expected);
}

TEST(ConnectionSnapshot, Cases) {
    // A process record sets the pid and command that the socket records after it inherit, so the
    // cases are built by putting `proc` before or after `sock`.
    const QByteArray proc = rec({"p12", "cweb"});
    const QByteArray sock = rec({"f3", "n1.1.1.1:1->2.2.2.2:2", "TST=ESTABLISHED"});
    // What `proc + sock` must yield: the left side of the arrow is the local address and the right
    // side the endpoint, so the two appear here in the opposite order to the input.
    const Conn web{12, "web", "2.2.2.2:2", "1.1.1.1:1", "ESTABLISHED"};
    // The cases share a few rules. Sockets without a valid pid, a non-empty command or an arrow in
    // the name give no entry. A missing or unusable state becomes "Unknown" instead of dropping
    // the socket. Entries equal in every field merge, whatever their descriptor, while a different
    // state keeps them apart. chopped(2) removes the last NUL and line feed, so the final field
    // ends with the input. Inputs with stray NULs pass their length, since a plain C string would
    // stop at the first one.
    struct Case {
        const char* name;
        QByteArray input;
        std::vector<Conn> expected;
    } cases[] = {
        {"empty", "", {}},
        {"only separators", QByteArray("\0\n\0\n\0\n", 6), {}},
        {"one socket", proc + sock, {web}},
        {"no final separator", proc + sock.chopped(2), {web}},
        {"socket before any process", sock + proc, {}},
        {"pid not a number drops its sockets", rec({"p12 ", "cweb"}) + sock + proc + sock, {web}},
        {"pid out of range", rec({"p9223372036854775808", "cweb"}) + sock, {}},
        {"empty command", rec({"p12", "c"}) + sock, {}},
        {"missing command: p resets it", rec({"p11", "cold"}) + rec({"p12"}) + sock, {}},
        {"no peer", proc + rec({"n*:443", "TST=ESTABLISHED"}), {}},
        {"no state", proc + rec({"n1.1.1.1:1->2.2.2.2:2", "TQR=0"}), {{12, "web", "2.2.2.2:2", "1.1.1.1:1", "Unknown"}}},
        {"state without ST= prefix", proc + rec({"n1.1.1.1:1->2.2.2.2:2", "TSTATE=X"}),
         {{12, "web", "2.2.2.2:2", "1.1.1.1:1", "Unknown"}}},
        {"two descriptors, one pair", proc + sock + rec({"f4", "n1.1.1.1:1->2.2.2.2:2", "TST=ESTABLISHED"}), {web}},
        {"one pair in two states", proc + sock + rec({"n1.1.1.1:1->2.2.2.2:2", "TST=SYN_SENT"}),
         {web, {12, "web", "2.2.2.2:2", "1.1.1.1:1", "SYN_SENT"}}},
        {"split at the first arrow", proc + rec({"n[::1]:5->[::2]:6->x", "TST=SYN_SENT"}),
         {{12, "web", "[::2]:6->x", "[::1]:5", "SYN_SENT"}}},
        {"later n replaces, n without arrow keeps", proc + rec({"na->b", "nc->d", "nplain"}),
         {{12, "web", "d", "c", "Unknown"}}},
        {"one-letter fields and blanks", proc + rec({"a", " ", "n1->2"}), {{12, "web", "2", "1", "Unknown"}}},
        {"tags are case-sensitive", rec({"P12", "cweb"}) + sock, {}},
        {"empty fields are dropped", QByteArray("p12\0\0cweb\0\n\0\0n1->2\0\n", 20), {{12, "web", "2", "1", "Unknown"}}},
        {"invalid UTF-8", rec({"p12", "c\xff" "b"}) + rec({"n\xc3->\xe9"}),
         {{12, QString::fromUtf8("\xef\xbf\xbd" "b"), QString(QChar(0xFFFD)), QString(QChar(0xFFFD)), "Unknown"}}},
    };
    // The case name is added to the message, as the comparison alone would not tell which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(ConnectionSnapshot::parse(c.input), c.expected) << c.name;
}

TEST(ConnectionSnapshot, SortsByProcessThenPidNumericallyThenAddresses) {
    // Each part settles one question. "Zed" before "alpha" shows that case counts, and pid 9
    // before 10 that pids compare as numbers, not text. For Zed, n9->8 comes before n1->9 because
    // endpoint 8 precedes 9; ordering by local address first would reverse them.
    const QByteArray input = rec({"p10", "cbeta"}) + rec({"n1->2"}) + rec({"p9", "cbeta"}) + rec({"n1->2"}) +
                             rec({"p5", "cZed"}) + rec({"n9->8"}) + rec({"n1->9"}) + rec({"p3", "calpha"}) +
                             rec({"n1->2"}) + rec({"p4", "c\xc3\xa9t\xc3\xa9"}) + rec({"n1->2"});
    std::vector<QString> order;
    for (const Conn& e : ConnectionSnapshot::parse(input)) order.push_back(e.process + "/" + QString::number(e.pid) + "/" + e.endpoint);
    EXPECT_EQ(order, (std::vector<QString>{"Zed/5/8", "Zed/5/9", "alpha/3/2", "beta/9/2", "beta/10/2",
                                           QString::fromUtf8("\xc3\xa9t\xc3\xa9/4/2")}));
}

// The same name spelled with one code point (C3 A9) and as "e" plus a combining accent (CC 81).
// With all else equal, the two records must merge into one entry.
TEST(ConnectionSnapshot, ComposedAndDecomposedNamesAreOneEntry) {
    const QByteArray composed = rec({"p1", "ccaf\xc3\xa9"}) + rec({"n1->2", "TST=ESTABLISHED"});
    const QByteArray decomposed = rec({"p1", "ccafe\xcc\x81"}) + rec({"n1->2", "TST=ESTABLISHED"});
    const std::vector<Conn> entries = ConnectionSnapshot::parse(composed + decomposed);
    ASSERT_EQ(entries.size(), 1u);
    // The composed record came first, so its spelling is the one kept.
    EXPECT_EQ(entries[0].process, QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ((Conn{1, "cafe\u0301", "2", "1", "ESTABLISHED"}), entries[0]);
    // Equal entries must hash alike, or a hash container would hold both spellings as separate
    // keys.
    EXPECT_EQ(qHash(Conn{1, "cafe\u0301", "2", "1", "X"}), qHash(Conn{1, "caf\u00e9", "2", "1", "X"}));
}

// A name stored decomposed is shown and copied as lsof wrote it: the composed form would name a
// file that does not exist.
TEST(LsofParsers, KeepDecomposedNamesExactly) {
    const QString process = QString::fromUtf8("Cafe\xcc\x81 Sync");
    const QString path = QString::fromUtf8("/home/ada/Re\xcc\x81sume\xcc\x81.txt");
    const QByteArray proc = rec({"p5", "cCafe\xcc\x81 Sync"});

    const std::vector<Conn> sockets =
        ConnectionSnapshot::parse(proc + rec({"n10.0.0.1:5->e\xcc\x81.example:443", "TST=ESTABLISHED"}));
    ASSERT_EQ(sockets.size(), 1u);
    // Compared as bytes, because entry equality treats both spellings as the same and would not
    // notice a name that had been converted.
    EXPECT_EQ(sockets[0].process.toUtf8(), process.toUtf8());
    EXPECT_EQ(sockets[0].endpoint.toUtf8(), QByteArray("e\xcc\x81.example:443"));

    const std::vector<Holder> holders = FileHolders::parse(proc + rec({"f3", "ar", "n/home/ada/Re\xcc\x81sume\xcc\x81.txt"}));
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].process.toUtf8(), process.toUtf8());
    EXPECT_EQ(holders[0].path.toUtf8(), path.toUtf8());
}

// Sorting and de-duplication still read names canonically: a decomposed "é" sorts as the composed
// one (after "z"), and the two spellings of one path are one entry, shown as first read.
TEST(LsofParsers, CompareNamesCanonically) {
    const QByteArray proc = rec({"p5", "ced"});
    // Four records, three entries: the first and third name the same path in two spellings.
    // Compared by raw code points, the decomposed one would sort under plain "e", ahead of "/f".
    const std::vector<Holder> holders = FileHolders::parse(
        proc + rec({"ar", "n/e\xcc\x81"}) + rec({"ar", "n/z"}) + rec({"ar", "n/\xc3\xa9"}) + rec({"ar", "n/f"}));
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_EQ(holders[0].path, "/f");
    EXPECT_EQ(holders[1].path, "/z");
    // The decomposed spelling was read first, so it stands for the merged entry.
    EXPECT_EQ(holders[2].path.toUtf8(), QByteArray("/e\xcc\x81"));
}

// A file name starting with a dash must follow "--", or lsof would read "-rf" as options. For a
// folder, the path is the argument of "+d", which covers the folder and its direct entries without
// going deeper.
TEST(FileHolders, ArgumentsEndOptionsForFilesAndListDirectEntriesForFolders) {
    EXPECT_EQ(FileHolders::fileArguments("-rf"), (QStringList{"-F0pcfan", "--", "-rf"}));
    EXPECT_EQ(FileHolders::folderArguments("/a b"), (QStringList{"-F0pcfan", "+d", "/a b"}));
}

TEST(FileHolders, CaptureOfAFolderAndAFile) {
    const QString dir = "/home/ada/Project";
    // The first entry is the folder itself, held without an access mode and so "Unspecified". In
    // the name with "new" and "line", the doubled backslashes stand for a literal backslash and
    // letter: lsof's escapes are kept as text and not turned back into control characters.
    EXPECT_EQ(FileHolders::parse(fixture("folder.bin")),
              (std::vector<Holder>{
                  {"sleep", 18114, dir, "Unspecified"},
                  {"sleep", 18114, dir + "/both.txt", "Read/write"},
                  {"sleep", 18114, dir + "/new\\nline\\tand tab.txt", "Read"},
                  {"sleep", 18114, dir + "/read.txt", "Read"},
                  {"sleep", 18114, dir + "/write.txt", "Write"},
              }));
    EXPECT_EQ(FileHolders::parse(fixture("file.bin")),
              (std::vector<Holder>{{"sleep", 18114, dir + "/both.txt", "Read/write"}}));
}

TEST(FileHolders, Cases) {
    const QByteArray proc = rec({"p7", "ced"});
    // Expected lists are in sorted order, which often differs from the input order. Only the
    // lowercase letters r, w and u have a meaning as access; a blank, a missing field or "R" all
    // become "Unspecified". The last case shows the rank of the keys: path first, so "/y" of
    // process a follows "/x" of process b, then pid 9 before 10, with access deciding last.
    struct Case {
        const char* name;
        QByteArray input;
        std::vector<Holder> expected;
    } cases[] = {
        {"empty", "", {}},
        {"access table", proc + rec({"f3", "ar", "n/r"}) + rec({"f4", "aw", "n/w"}) + rec({"f5", "au", "n/u"}) +
                             rec({"f6", "a ", "n/s"}) + rec({"f7", "n/none"}) + rec({"f8", "aR", "n/x"}),
         {{"ed", 7, "/none", "Unspecified"},
          {"ed", 7, "/r", "Read"},
          {"ed", 7, "/s", "Unspecified"},
          {"ed", 7, "/u", "Read/write"},
          {"ed", 7, "/w", "Write"},
          {"ed", 7, "/x", "Unspecified"}}},
        {"same access twice is one entry", proc + rec({"f3", "ar", "n/a"}) + rec({"f4", "ar", "n/a"}),
         {{"ed", 7, "/a", "Read"}}},
        {"two access modes are two entries", proc + rec({"f3", "ar", "n/a"}) + rec({"f4", "aw", "n/a"}),
         {{"ed", 7, "/a", "Read"}, {"ed", 7, "/a", "Write"}}},
        {"file before any process", rec({"f3", "ar", "n/a"}) + proc, {}},
        {"after a bad pid", rec({"p+x", "ced"}) + rec({"f3", "ar", "n/a"}), {}},
        {"empty command", rec({"p7", "c"}) + rec({"f3", "ar", "n/a"}), {}},
        {"no name", proc + rec({"f3", "ar"}), {}},
        {"no final separator", proc + rec({"f3", "ar", "n/a"}).chopped(2), {{"ed", 7, "/a", "Read"}}},
        {"ordered by path, process, pid, access",
         rec({"p10", "cb"}) + rec({"n/x"}) + rec({"p9", "cb"}) + rec({"aw", "n/x"}) + rec({"ar", "n/x"}) +
             rec({"p1", "ca"}) + rec({"n/y"}) + rec({"n/X"}),
         {{"a", 1, "/X", "Unspecified"},
          {"b", 9, "/x", "Read"},
          {"b", 9, "/x", "Write"},
          {"b", 10, "/x", "Unspecified"},
          {"a", 1, "/y", "Unspecified"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileHolders::parse(c.input), c.expected) << c.name;
}

} // namespace
} // namespace kv
