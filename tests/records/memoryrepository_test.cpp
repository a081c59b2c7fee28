/*
 * Checks that the in-memory repository behaves like the database store in two ways. A record
 * stored with its optional fields unset keeps the values already held for that id. Verifications
 * are appended per chip rather than replacing one another. Each test then turns on setStoresFail
 * and checks that writes return false, set lastError and leave the earlier data untouched.
 */
#include "records/recordrepository.h"

#include <gtest/gtest.h>

using namespace rx::records;

TEST(MemoryRecordRepository, BehavesLikeTheStoreForUnsetFieldsAndFailures)
{
    MemoryRecordRepository records;
    CalibrationRecord record = defaultSetupRecord();
    record.id = QStringLiteral("01AB00FF");
    record.outputType = OutputType::Current;
    record.eeprom = QStringLiteral("1,2,");
    ASSERT_TRUE(records.store(record));

    // The update copies the stored record and clears both optional fields, so the load below shows
    // whether store merged them with the kept values or overwrote them with nothing.
    CalibrationRecord update = record;
    update.outputType.reset();
    update.eeprom.reset();
    update.voltageLow = QStringLiteral("0.5");
    ASSERT_TRUE(records.store(update));
    LoadResult loaded = records.load(record.id);
    ASSERT_TRUE(loaded.found());
    EXPECT_EQ(loaded.record.outputType, OutputType::Current);
    EXPECT_EQ(loaded.record.eeprom, QStringLiteral("1,2,"));
    EXPECT_EQ(loaded.record.voltageLow, QStringLiteral("0.5"));

    // With failures forced, store must return false and give a message, and the later load must
    // still return 0.5. loadDefault reports NotFound, since only the 01AB00FF record was stored.
    records.setStoresFail(true);
    update.voltageLow = QStringLiteral("9");
    EXPECT_FALSE(records.store(update));
    EXPECT_FALSE(records.lastError().isEmpty());
    EXPECT_EQ(records.load(record.id).record.voltageLow, QStringLiteral("0.5"));
    EXPECT_EQ(records.loadDefault().status, LoadStatus::NotFound);
}

TEST(MemoryRecordRepository, KeepsEveryVerificationAsANewEntryLikeTheStore)
{
    MemoryRecordRepository records;
    VerificationRecord first;
    first.chipId = QStringLiteral("01AB00FF");
    first.passed = true;
    VerificationRecord second = first;
    second.passed = false;
    VerificationRecord other = first;
    other.chipId = QStringLiteral("00000001");
    ASSERT_TRUE(records.storeVerification(first));
    ASSERT_TRUE(records.storeVerification(other));
    // second is stored after other, so the chip's two entries must come back in storage order with
    // the other chip's entry left out.
    ASSERT_TRUE(records.storeVerification(second));
    const auto kept = records.verifications(first.chipId);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], first);
    EXPECT_EQ(kept[1], second);
    EXPECT_EQ(records.recordCount(), 0); // the calibration records stay as they were

    records.setStoresFail(true);
    EXPECT_FALSE(records.storeVerification(first));
    EXPECT_FALSE(records.lastError().isEmpty());
    // The refused write adds no entry, so the count stays at the three stored before.
    EXPECT_EQ(records.verificationCount(), 3);
}
