// SPDX-License-Identifier: GPL-3.0-or-later
// The record on a disk that runs full: a line that fits only in part is cut off again, so
// the file ends at a line's end; once space comes back, one line says how many were left
// out; the same when the lines come in one batch of the report, written at once. Mounts a
// small tmpfs, so it needs root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/Recorder.h"
#include "support/FakeResolver.h"
#include "support/RecordCheck.h"
#include "support/SmallTmpfs.h"

namespace {

constexpr std::size_t kPage = 4096;

/// Whether the lines come in one batch of the report.
class RecordOnAFullDisk : public testing::TestWithParam<bool> {};

TEST_P(RecordOnAFullDisk, KeepsWholeLinesAndCountsTheRest) {
    SmallTmpfs disk(16 * kPage);
    ASSERT_TRUE(disk.Mounted()) << disk.error;
    const std::string path = disk.Path() + "/record.jsonl";
    std::string error;
    const std::unique_ptr<Recorder> record = Recorder::Open(path, error);
    ASSERT_TRUE(record) << error;
    ASSERT_TRUE(disk.Fill(kPage)) << disk.error;

    // Lines of one length that does not divide the page: the last one to start fits in part.
    const ReportedDatagram datagram{timespec{1268641845, 0}, NetAddress::V4(Address("192.0.2.9"), 123), 5};
    const std::size_t lineLength = NonNtpRecord(datagram).size() + 1;
    ASSERT_NE(kPage % lineLength, 0U);
    const std::size_t fit = kPage / lineLength;
    const std::size_t given = fit + 10;
    testing::internal::CaptureStderr();
    if (GetParam()) record->BatchBegins();
    for (std::size_t i = 0; i < given; ++i) record->NotNTPReceived(datagram);
    if (GetParam()) record->BatchEnds();
    EXPECT_EQ(record->NotRecorded(), given - fit);
    EXPECT_EQ(ReadFile(path).size(), fit * lineLength);

    disk.Empty();
    record->NotNTPReceived(datagram);
    record->End();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RecordFailureLine(path, "No space left on device"));
    EXPECT_EQ(record->NotRecorded(), given - fit);

    std::string fault;
    const std::vector<QJsonObject> lines = RecordObjects(ReadFile(path), fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(lines.size(), fit + 2);
    const QJsonObject notRecorded = lines[fit];
    EXPECT_EQ(notRecorded.value("kind").toString(), "not-recorded");
    EXPECT_EQ(notRecorded.value("count").toInteger(), static_cast<qint64>(given - fit));
    EXPECT_EQ(notRecorded.value("error").toString(), "No space left on device");
    EXPECT_EQ(lines.back().value("kind").toString(), "non-ntp");
}

INSTANTIATE_TEST_SUITE_P(OneByOneOrInABatch, RecordOnAFullDisk, testing::Bool());

}  // namespace
