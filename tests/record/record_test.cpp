// SPDX-License-Identifier: GPL-3.0-or-later
// The record's JSON: any bytes a name can hold, numbers whatever the locale, and the
// fields of a message as the report shows them. The record's file: lines that cannot be
// written are counted and said, and the file keeps whole lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "record/JsonObject.h"
#include "platform/AddressText.h"
#include "ntp/MessageValues.h"
#include "record/MessageRecord.h"
#include "record/Recorder.h"
#include "support/ChildProcess.h"
#include "support/EndpointTestAccess.h"
#include "support/RecordingSink.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordCheck.h"
#include "time/NTPClock.h"

namespace {

// Text that is not a JSON object gives an empty object, so a broken record shows up as failed
// comparisons of its fields.
QJsonObject Parsed(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// The bytes are a std::string, not a C string, so that a case can hold a zero byte. The expected
// JSON includes the surrounding quotes in the first test that uses it and leaves them out in the
// second.
struct StringCase {
    const char* what;
    std::string bytes;
    std::string json;
};

// Bytes that form no valid UTF-8 are replaced one by one, not once per sequence: the cut sequence
// E2 82 gives two replacement characters and the surrogate ED A0 80 gives three.
TEST(JsonString, EscapesAndReplacesWhatJsonCannotHold) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    const StringCase cases[] = {
        {"plain", "ntp.example", "\"ntp.example\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control characters", "\n\t\r\b\f\x01\x1f", "\"\\n\\t\\r\\b\\f\\u0001\\u001F\""},
        {"zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"delete and slash", "\x7f/", "\"\x7f/\""},
        {"valid UTF-8", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a byte that is no UTF-8", "a\xFFz", "\"a" + replacement + "z\""},
        {"stray continuation byte", "\x80", "\"" + replacement + "\""},
        {"cut sequence", "\xE2\x82", "\"" + replacement + replacement + "\""},
        {"overlong form", "\xC0\xAF", "\"" + replacement + replacement + "\""},
        {"surrogate", "\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80",
         "\"" + replacement + replacement + replacement + replacement + "\""},
    };
    for (const StringCase& c : cases) {
        const std::string json = JsonString(c.bytes);
        EXPECT_EQ(json, c.json) << c.what;
        // Wrapped in an array because QJsonDocument holds an array or an object at its top, not a
        // bare string.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + json + "]"));
        EXPECT_TRUE(document.isArray()) << c.what << ": not valid JSON";
    }
}

/// Plain runs are looked at eight bytes at a time: a byte to escape or to check as UTF-8 is
/// found at every place in such a word and across two of them.
TEST(JsonString, FindsWhatToEscapeAtEveryPlace) {
    // Thirty characters are three words of eight and six bytes over, so the places tried cover
    // whole words and the shorter rest at the end.
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123";
    const StringCase specials[] = {
        {"quote", "\"", "\\\""},
        {"backslash", "\\", "\\\\"},
        {"control", "\x1f", "\\u001F"},
        {"zero byte", std::string(1, '\0'), "\\u0000"},
        {"delete", "\x7f", "\x7f"},
        {"valid UTF-8", "\xC3\xBC", "\xC3\xBC"},
        {"no UTF-8", "\xFF", "\xEF\xBF\xBD"},
    };
    for (const StringCase& special : specials) {
        // The upper bound is included: at 0 the special bytes come first, at 30 they come last.
        // The two-byte character at 7 takes bytes 7 and 8 and so lies across two words.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string before = plain.substr(0, at);
            const std::string after = plain.substr(at);
            EXPECT_EQ(JsonString(before + special.bytes + after), "\"" + before + special.json + after + "\"")
                << special.what << " at " << at;
        }
    }
    EXPECT_EQ(JsonString(plain), "\"" + plain + "\"");
}

TEST(JsonObject, NumbersReadBackExactlyAndNeverAsText) {
    // 2^-128 is exact as a double but has a long decimal form, so it shows whether enough digits
    // are written to read the same value back.
    const double tiny = std::ldexp(1.0, -128);
    // Members appear in the order of the calls, which the comparison of the whole text below
    // relies on. JSON has no form for NaN or infinity, so both become null.
    const std::string json = JsonObject()
                                 .Number("tenth", 0.1)
                                 .Number("negative", -2.5e-7)
                                 .Number("tiny", tiny)
                                 .Number("whole", 65536)
                                 .Number("nan", std::nan(""))
                                 .Number("infinite", std::numeric_limits<double>::infinity())
                                 .Integer("integer", -128)
                                 .String("text", "x")
                                 .Object("inner", JsonObject().Null("none"))
                                 .Text();
    EXPECT_EQ(json,
              "{\"tenth\":0.1,\"negative\":-2.5e-07,\"tiny\":2.938735877055719e-39,\"whole\":65536,\"nan\":null,"
              "\"infinite\":null,\"integer\":-128,\"text\":\"x\",\"inner\":{\"none\":null}}");
    const QJsonObject read = Parsed(json);
    EXPECT_EQ(read.value("negative").toDouble(), -2.5e-7);
    EXPECT_EQ(read.value("tiny").toDouble(), tiny);
}

// NTP counts seconds from 1900, Unix from 1970, which is 2208988800 seconds later: 1268641845 +
// 2208988800 = 3477630645 = 0xCF486EB5.
constexpr std::uint32_t kSeconds2010 = 0xCF486EB5;  // 2010-03-15 08:30:45 UTC

/// Messages reported by a real endpoint, stepped by hand, whose names come from the test.
class MessageRecordTest : public ::testing::Test {
protected:
    // The names are added before the endpoint exists, so no lookup can miss them.
    void SetUp() override {
        resolver.AddName("192.0.2.9", "ntp.example");
        resolver.AddName("192.0.2.1", "upstream.example");
        EndpointOptions options;
        options.port = 0;
        options.resolver = &resolver;
        options.localAddress = Address("127.0.0.1");
        options.firstMessageNumber = 17;
        // Without threads of its own the endpoint handles a datagram only when a test delivers it.
        options.threads = false;
        // Every name is known: the report waits for it however slowly its worker starts.
        options.nameWait = std::chrono::seconds(10);
        options.sinks = {&sink};
        endpoint = std::make_unique<CNTPSocket>(options);
    }

    /// The report of `bytes` from 192.0.2.9, stamped on arrival at `at`.
    const ReportedMessage& Report(const std::vector<unsigned char>& bytes, const timespec& at) {
        // The message has to be in the sink by the time Deliver returns, since the next line takes
        // the newest entry. The result is a reference to that entry, not a copy.
        EndpointTestAccess::Deliver(*endpoint, bytes.data(), static_cast<int>(bytes.size()), sender, &at);
        return sink.reported.back();
    }

    // Declared first, so the time zone is set before any other member is built and put back after
    // all of them are gone.
    ScopedTimeZone utc{"UTC0"};
    // The endpoint's options point to the resolver and the sink. Both are declared ahead of the
    // endpoint, so they are destroyed after it; keep that order.
    FakeResolver resolver;
    RecordingSink sink;
    std::unique_ptr<CNTPSocket> endpoint;
    const NetAddress sender = NetAddress::V4(Address("192.0.2.9"), 123);
    const timespec arrival{1268641845, 500000000};  // 2010-03-15 08:30:45.500 UTC
};

TEST_F(MessageRecordTest, AnAnswerWithItsRawAndDecodedFields) {
    // Starts all zero; the wider number fields are then stored in network byte order, as they
    // would arrive.
    NTPPacket h{};
    h.li_vn_mode = 0xDC;  // LI 3, VN 3, server
    h.stratum = 2;
    h.poll = 10;
    h.precision = -20;
    // Sixteen bits of whole seconds and sixteen of fraction: 0x00018000 is 1 + 0x8000 / 65536 =
    // 1.5 s.
    h.root_delay = htonl(0x00018000);
    h.root_dispersion = htonl(0x00000CCC);
    h.ref_id = Address("192.0.2.1");
    h.reference = {htonl(kSeconds2010 - 10), 0};
    // A timestamp of all zeros means not set: the record keeps its hex digits and gives null for
    // its time.
    h.originate = {0, 0};
    h.receive = {htonl(kSeconds2010), htonl(0x40000000)};
    // The largest fraction, just under a full second. Rounded to microseconds it must carry into
    // the seconds, giving 08:30:46.000000 and not 45.1000000, while the hex keeps the bits.
    h.transmit = {htonl(kSeconds2010), htonl(0xFFFFFFFF)};
    // The header takes the first 48 bytes; the four after it stay zero and count in the record's
    // length.
    std::vector<unsigned char> bytes(52);  // with a key id
    std::memcpy(bytes.data(), &h, sizeof h);
    const ReportedMessage& message = Report(bytes, arrival);

    const std::string json = NtpRecord(message);
    // Holds the JSON against the lines the report gave for the same message; an empty result means
    // the two agree.
    EXPECT_EQ(RecordDisagreement(json, {message.lines.begin(), message.lines.end()}), "");
    const QJsonObject r = Parsed(json);
    EXPECT_EQ(r.value("kind").toString(), "ntp");
    EXPECT_EQ(r.value("time").toString(), "2010-03-15T08:30:45.500Z");
    EXPECT_EQ(r.value("sender").toString(), "192.0.2.9");
    EXPECT_EQ(r.value("length").toInt(), 52);
    EXPECT_EQ(r.value("poll_log2").toInt(), 10);
    EXPECT_EQ(r.value("precision_log2").toInt(), -20);
    EXPECT_EQ(r.value("root_delay").toDouble(), 1.5);
    EXPECT_EQ(r.value("refid").toString(), "192.0.2.1");
    EXPECT_EQ(r.value("refid_hex").toString(), "C0000201");
    const auto timestamp = [&r](const char* key) { return r.value(key).toObject(); };
    EXPECT_EQ(timestamp("ref").value("hex").toString(), "CF486EAB00000000");
    EXPECT_EQ(timestamp("ref").value("utc").toString(), "2010-03-15T08:30:35.000000Z");
    EXPECT_EQ(timestamp("org").value("hex").toString(), "0000000000000000");
    EXPECT_TRUE(timestamp("org").value("utc").isNull());
    EXPECT_EQ(timestamp("rec").value("utc").toString(), "2010-03-15T08:30:45.250000Z");
    EXPECT_EQ(timestamp("xmt").value("hex").toString(), "CF486EB5FFFFFFFF");
    EXPECT_EQ(timestamp("xmt").value("utc").toString(), "2010-03-15T08:30:46.000000Z");
    // 2^32 / 1000 is cut to 4294967, so half a second comes out 148 units below 0x80000000. That
    // is about 0.03 microseconds, which the rounding in the time below hides.
    EXPECT_EQ(timestamp("t4").value("hex").toString(), "CF486EB57FFFFF6C");  // 500 x 4294967
    EXPECT_EQ(timestamp("t4").value("utc").toString(), "2010-03-15T08:30:45.500000Z");
    // Unrounded: every digit of the values the report rounds.
    EXPECT_EQ(r.value("offset").toDouble(), ComputeOffsetAndDelay(message.times).offset);
    EXPECT_EQ(r.value("delay").toDouble(), ComputeOffsetAndDelay(message.times).delay);
    EXPECT_EQ(r.value("sender_name").toString(), "ntp.example");
    EXPECT_EQ(r.value("refid_name").toString(), "upstream.example");

    // No request of a run was sent to it; once one has, the server names it as the user did.
    EXPECT_TRUE(r.contains("server"));
    EXPECT_TRUE(r.value("server").isNull());
    // A copy, because Report returns a const reference and the request has to be changed.
    ReportedMessage answer = message;
    answer.request = AnsweredRequest{3, 1, "ntp.example"};
    EXPECT_EQ(Parsed(NtpRecord(answer)).value("server").toObject(),
              (QJsonObject{{"given", "ntp.example"}, {"address", "192.0.2.9"}}));
}

// The 32-bit seconds of NTP start again from 0 at 2036-02-07 06:28:16 UTC. A value gets the era
// that puts it near the arrival: 0xFFFFFFFF is one second before the wrap and 1 is one second
// after it.
TEST_F(MessageRecordTest, TimestampsAcrossTheWrapKeepTheirBitsAndTakeTheirEra) {
    NTPPacket h{};
    h.li_vn_mode = 0x1C;
    h.stratum = 2;
    h.ref_id = Address("192.0.2.1");
    // Zero is also the very second of the wrap, but all 64 bits zero still reads as not set.
    h.reference = {0, 0};
    h.originate = {htonl(0xFFFFFFFF), 0};
    h.receive = {htonl(1), htonl(0x40000000)};
    h.transmit = {htonl(1), htonl(0x80000000)};
    std::vector<unsigned char> bytes(48);
    std::memcpy(bytes.data(), &h, sizeof h);
    const timespec afterTheWrap{2085978497, 500000000};  // 2036-02-07 06:28:17.500 UTC
    const ReportedMessage& message = Report(bytes, afterTheWrap);

    const std::string json = NtpRecord(message);
    EXPECT_EQ(RecordDisagreement(json, {message.lines.begin(), message.lines.end()}), "");
    const QJsonObject r = Parsed(json);
    struct Expected {
        const char* key;
        const char* hex;
        const char* utc;  ///< null for "not set"
    };
    // Only the first entry names its type; the list takes it from there and the others can be
    // plain braces.
    for (const Expected& e : {Expected{"ref", "0000000000000000", nullptr},
                              {"org", "FFFFFFFF00000000", "2036-02-07T06:28:15.000000Z"},
                              {"rec", "0000000140000000", "2036-02-07T06:28:17.250000Z"},
                              {"xmt", "0000000180000000", "2036-02-07T06:28:17.500000Z"},
                              {"t4", "000000017FFFFF6C", "2036-02-07T06:28:17.500000Z"}}) {
        const QJsonObject timestamp = r.value(e.key).toObject();
        EXPECT_EQ(timestamp.value("hex").toString(), e.hex) << e.key;
        if (e.utc == nullptr)
            EXPECT_TRUE(timestamp.value("utc").isNull()) << e.key;
        else
            EXPECT_EQ(timestamp.value("utc").toString(), e.utc) << e.key;
    }
    // In seconds from the wrap, T1 = -1, T2 = 1.25, T3 = 1.5 and the arrival is 1.5. The offset is
    // ((1.25 + 1) + (1.5 - 1.5)) / 2 = 1.125 and the delay is (1.5 + 1) - (1.5 - 1.25) = 2.25.
    // Differences taken without regard to the wrap would be off by 2^32 seconds.
    EXPECT_EQ(r.value("offset").toDouble(), 1.125);
    EXPECT_EQ(r.value("delay").toDouble(), 2.25);
}

TEST_F(MessageRecordTest, DatagramsThatAreNotNTPAndDatagramsLeftOut) {
    // The whole text is compared, so the order of the members and the three digits of milliseconds
    // are fixed too.
    EXPECT_EQ(NonNtpRecord(ReportedDatagram{arrival, sender, 5}),
              "{\"kind\":\"non-ntp\",\"time\":\"2010-03-15T08:30:45.500Z\",\"sender\":\"192.0.2.9\",\"length\":5}");
    SYSTEMTIME now;
    FakeClock(2010, 3, 15, 8, 30, 46, 0).Read(now);
    EXPECT_EQ(NotReportedRecord(LeftOut{1234, 1200}, now),
              "{\"kind\":\"not-reported\",\"time\":\"2010-03-15T08:30:46.000Z\",\"count\":1234,\"messages\":1200}");
    SYSTEMTIME since;
    FakeClock(2010, 3, 15, 8, 30, 45, 250).Read(since);
    // "time" is when the line is written and "since" is the earlier moment given with the loss.
    EXPECT_EQ(NotRecordedRecord(12, "No space left on device", since, now),
              "{\"kind\":\"not-recorded\",\"time\":\"2010-03-15T08:30:46.000Z\",\"count\":12,"
              "\"error\":\"No space left on device\",\"since\":\"2010-03-15T08:30:45.250Z\"}");
}

/// Gives `record` the record of a datagram of `length` bytes, which the line shows.
void Datagram(Recorder& record, int length) {
    // Only the length differs between calls, so the tests below use it to tell which datagram a
    // line stands for.
    record.NotNTPReceived(ReportedDatagram{timespec{1268641845, 0}, NetAddress::V4(Address("192.0.2.9"), 123), length});
}

TEST(Recorder, LinesThatCannotBeWrittenAreCountedAndSaidOnceWritingWorksAgain) {
    TempDir dir;
    const std::string path = dir.path() + "/record.jsonl";
    std::string error;
    const std::unique_ptr<Recorder> record = Recorder::Open(path, error);
    ASSERT_TRUE(record) << error;

    // Made read-only and writable again: one line on standard error, one in the file.
    testing::internal::CaptureStderr();
    Datagram(*record, 1);
    // A mode change does not touch a descriptor that is already open, and writes through it would
    // still succeed. The recorder has to look at the file's mode to notice.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    for (int length = 2; length <= 4; ++length) Datagram(*record, length);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // The first line that can be written again; the one that counts the three lost lines must come
    // before it.
    Datagram(*record, 5);
    record->End();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine(path, "the file was made read-only"));
    EXPECT_EQ(record->NotRecorded(), 3U);

    // Removed: said once; nothing can say it in the file any more.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The descriptor opened above keeps the contents readable once the name is gone; the path
    // could no longer be used for that.
    ASSERT_EQ(unlink(path.c_str()), 0);
    testing::internal::CaptureStderr();
    Datagram(*record, 6);
    Datagram(*record, 7);
    record->End();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine(path, "the file was removed"));
    // The count runs over the recorder's whole life: three lines lost while read-only and two
    // after the removal. Writing again in between did not reset it.
    EXPECT_EQ(record->NotRecorded(), 5U);

    std::string fault;
    const std::vector<QJsonObject> lines = RecordObjects(ReadFile(fd), fault);
    close(fd);
    ASSERT_EQ(fault, "");
    // Datagram 1, the line about the loss, and datagram 5. Datagrams 2 to 4 are only counted, and
    // 6 and 7 left no trace in the file.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].value("length").toInt(), 1);
    EXPECT_EQ(lines[1].value("kind").toString(), "not-recorded");
    EXPECT_EQ(lines[1].value("count").toInt(), 3);
    EXPECT_EQ(lines[1].value("error").toString(), "the file was made read-only");
    // Times of this one fixed format sort as text in order of time. They may be equal, as both can
    // fall in the same millisecond.
    EXPECT_LE(lines[1].value("since").toString(), lines[1].value("time").toString());
    EXPECT_EQ(lines[2].value("length").toInt(), 5);
}

// Linux's /dev/full can be opened for writing, but each write to it fails with ENOSPC, so the
// failure needs no full disk.
TEST(Recorder, AFullDeviceTakesNoLineAndEachIsCounted) {
    std::string error;
    const std::unique_ptr<Recorder> record = Recorder::Open("/dev/full", error);
    ASSERT_TRUE(record) << error;
    testing::internal::CaptureStderr();
    for (int length = 1; length <= 4; ++length) Datagram(*record, length);
    record->End();
    // One line on standard error for four failures, and none added by End, although the loss
    // cannot be written to the file either.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine("/dev/full", "No space left on device"));
    EXPECT_EQ(record->NotRecorded(), 4U);
}

TEST(Recorder, ABatchIsWrittenWholeWhenItEnds) {
    TempDir dir;
    const std::string path = dir.path() + "/record.jsonl";
    std::string error;
    const std::unique_ptr<Recorder> record = Recorder::Open(path, error);
    ASSERT_TRUE(record) << error;
    Datagram(*record, 1);
    record->BatchBegins();
    for (int length = 2; length <= 4; ++length) Datagram(*record, length);
    std::string fault;
    // Read while the batch is open: only the line from before it is in the file, and the three
    // given since are still held.
    EXPECT_EQ(RecordObjects(ReadFile(path), fault).size(), 1U);
    record->BatchEnds();
    // Outside a batch a line goes out at once again, so the file can be read next without a call
    // to End.
    Datagram(*record, 5);
    const std::vector<QJsonObject> lines = RecordObjects(ReadFile(path), fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(lines.size(), 5U);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].value("length").toInt(), i + 1);
}

TEST(Recorder, ABatchThatCannotBeWrittenIsCountedLineByLine) {
    std::string error;
    const std::unique_ptr<Recorder> full = Recorder::Open("/dev/full", error);
    ASSERT_TRUE(full) << error;
    testing::internal::CaptureStderr();
    full->BatchBegins();
    for (int length = 1; length <= 4; ++length) Datagram(*full, length);
    // The held lines are written, and fail, here. They count as four although they go out
    // together.
    full->BatchEnds();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine("/dev/full", "No space left on device"));
    EXPECT_EQ(full->NotRecorded(), 4U);

    // Made read-only while a batch is held: none of it goes, and the line that says so
    // comes first once the file is writable again.
    TempDir dir;
    const std::string path = dir.path() + "/record.jsonl";
    const std::unique_ptr<Recorder> record = Recorder::Open(path, error);
    ASSERT_TRUE(record) << error;
    testing::internal::CaptureStderr();
    record->BatchBegins();
    for (int length = 1; length <= 3; ++length) Datagram(*record, length);
    // Changed after the recorder has taken the lines and before they are written, so the check has
    // to be made when the batch ends and not only when a line is given.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    record->BatchEnds();
    // Being writable again does not bring the three lines back: they were dropped when their batch
    // ended, and the file gets only their count.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    record->BatchBegins();
    Datagram(*record, 4);
    record->BatchEnds();
    // Said once for the batch; the second batch, which is written, adds nothing to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine(path, "the file was made read-only"));
    EXPECT_EQ(record->NotRecorded(), 3U);
    std::string fault;
    const std::vector<QJsonObject> lines = RecordObjects(ReadFile(path), fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].value("kind").toString(), "not-recorded");
    EXPECT_EQ(lines[0].value("count").toInt(), 3);
    EXPECT_EQ(lines[1].value("length").toInt(), 4);
}

// Root may open a file for writing whatever its mode, so for this to hold under root too Open has
// to check the mode and not just rely on a failed open.
TEST(Recorder, AReadOnlyFileIsRefused) {
    TempDir dir;
    const std::string path = dir.path() + "/record.jsonl";
    // The mode given to creat binds later opens, not this one. The umask can only take bits away,
    // so the file has no write permission for anyone.
    const int made = creat(path.c_str(), 0444);
    ASSERT_GE(made, 0);
    close(made);
    std::string error;
    EXPECT_FALSE(Recorder::Open(path, error));
    EXPECT_EQ(error, "cannot write the record to " + path + ": the file is read-only");
}

}  // namespace
