/*
 * Tests the record operations: a backup of the window's setup and the RAM image into a record
 * store, reading that backup back into a record and the image, saving chip records and calibration
 * records, and the report of a failed store. The backup round trip uses a RecordStore opened in a
 * temporary folder. The other tests use MemoryRecordRepository, and RecordingPrompt collects the
 * messages shown.
 */
#include "coefficients/operations/recordoperations.h"

#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace rx::coefficients::testing {
namespace {

using records::CalibrationRecord;
using records::OutputType;

// A current-output setup with four standards and one row of readings, the same values as the
// point-table example.
CalibrationRecord someSetup()
{
    CalibrationRecord r = records::defaultSetupRecord();
    r.currentLow = QStringLiteral("4.000");
    r.currentHigh = QStringLiteral("20.000");
    r.pressurePointsPosition = 2;
    r.pressureStandards = {QStringLiteral("4.000"), QStringLiteral("9.333"), QStringLiteral("14.667"),
                           QStringLiteral("20.000")};
    r.pressureReadings[0] = {QStringLiteral("-2915012"), QStringLiteral("-1070338"), QStringLiteral("795437"),
                             QStringLiteral("2630055")};
    r.constantCurrent = true;
    r.constantVoltage = false;
    r.pressureGainPosition = 11;
    r.highClampPosition = 40;
    return r;
}

// Each byte holds its address times 7, cut to 8 bits, so the bytes differ from address to address.
// For example 0xC5 (197) holds 1379 mod 256 = 99.
chip::RamImage countingImage()
{
    chip::RamImage image(ProgramProfile::rx40m());
    for (int a = 0; a < image.size(); ++a)
        image.set(a, static_cast<std::uint8_t>(a * 7));
    return image;
}

// The window's setup survives a backup in the encrypted file and comes back
// with the output DAC values, and nothing else, into the image.
TEST(RecordOperations, ReadBackupAfterBackUpRestoresTheSetupAndTheDacValues)
{
    QTemporaryDir folder;
    records::RecordStoreSettings settings(folder.path());
    records::RecordStore store;
    ASSERT_TRUE(records::RecordStore::succeeded(store.open(settings)));
    RecordingPrompt prompt;

    const chip::RamImage saved = countingImage();
    ASSERT_TRUE(backUp(store, someSetup(), OutputType::Current, saved.bytes(), prompt));

    chip::RamImage image(ProgramProfile::rx40m());
    // A byte the backup must not overwrite: after the read, 0x30 still holds 0x33.
    image.set(0x30, 0x33);
    const ReadBackupResult read = readBackup(store, image, prompt);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.dacBytesTaken);
    CalibrationRecord expected = someSetup();
    // The backup is kept under id "1", and the record carries the output type and the saved image
    // as EEPROM text.
    expected.id = QStringLiteral("1");
    expected.outputType = OutputType::Current;
    expected.eeprom = records::eepromTextFromImage(saved.bytes());
    EXPECT_EQ(read.record, expected);

    chip::RamImage want(ProgramProfile::rx40m());
    want.set(0x30, 0x33);
    // Only the DAC bytes 0xC5 to 0xC8 come from the backup; every other byte of the image is left
    // as it was.
    for (int a = 0xC5; a <= 0xC8; ++a)
        want.set(a, saved.at(a));
    EXPECT_EQ(image, want);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(RecordOperations, ReadBackupWithoutABackupChangesNothing)
{
    records::MemoryRecordRepository repository;
    RecordingPrompt prompt;
    chip::RamImage image = countingImage();
    const chip::RamImage before = image;
    // With no backup stored, the read fails with the single noBackup message and leaves the image
    // unchanged.
    EXPECT_FALSE(readBackup(repository, image, prompt).ok);
    EXPECT_EQ(prompt.messages, QStringList{recordtext::noBackup});
    EXPECT_EQ(image, before);
}

TEST(RecordOperations, TheHiddenSaveInTenVoltModeKeepsTheStoredOutputType)
{
    records::MemoryRecordRepository repository;
    RecordingPrompt prompt;
    const QString id = QStringLiteral("01AB00FF");
    ASSERT_TRUE(storeCalibrationRecord(repository, someSetup(), id, OutputType::Current, prompt));
    CalibrationRecord changed = someSetup();
    changed.voltageHigh = QStringLiteral("10");
    // The save takes the changed fields but keeps the stored output type Current, and it adds no
    // EEPROM text.
    ASSERT_TRUE(saveChipRecord(repository, changed, id, OutputType::Voltage10V, prompt));

    const records::LoadResult stored = repository.load(id);
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.record.outputType, OutputType::Current);
    EXPECT_EQ(stored.record.voltageHigh, QStringLiteral("10"));
    EXPECT_FALSE(stored.record.eeprom.has_value());
}

// Each store that fails says so and leaves the stored record as it was.
struct FailedStoreCase {
    const char *name;
    QString key;
    // The store under test, run against the failing repository.
    std::function<bool(records::RecordRepository &, Prompt &)> store;
    QString messageStart;
};

class FailedStores : public ::testing::TestWithParam<FailedStoreCase> {};

TEST_P(FailedStores, SaySoAndKeepTheRecord)
{
    const FailedStoreCase &c = GetParam();
    records::MemoryRecordRepository repository;
    RecordingPrompt prompt;
    CalibrationRecord original = records::defaultSetupRecord();
    original.id = c.key;
    original.outputType = OutputType::Absolute5V;
    // The record is stored before failures are switched on, so there is something to keep.
    ASSERT_TRUE(repository.store(original));

    repository.setStoresFail(true);
    // Each store returns false and shows exactly one message, which starts with its own failure
    // text.
    EXPECT_FALSE(c.store(repository, prompt));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(c.messageStart)) << prompt.messages[0].toStdString();
    EXPECT_EQ(repository.load(c.key).record, original);
}

// BackUp uses key "1", the id under which a backup is kept.
const FailedStoreCase kFailedStores[] = {
    {"BackUp", QStringLiteral("1"),
     [](records::RecordRepository &r, Prompt &p) {
         const chip::RamImage image = countingImage();
         return backUp(r, someSetup(), OutputType::Current, image.bytes(), p);
     },
     recordtext::backupFailed},
    {"ChipRecordSave", QStringLiteral("000000AB"),
     [](records::RecordRepository &r, Prompt &p) {
         return saveChipRecord(r, someSetup(), QStringLiteral("000000AB"), OutputType::Current, p);
     },
     recordtext::chipRecordFailed},
    {"CalibrationRecord", QStringLiteral("000000AB"),
     [](records::RecordRepository &r, Prompt &p) {
         return storeCalibrationRecord(r, someSetup(), QStringLiteral("000000AB"), OutputType::Current, p);
     },
     recordtext::calibrationRecordFailed},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedStores, ::testing::ValuesIn(kFailedStores),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rx::coefficients::testing
