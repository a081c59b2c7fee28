/*
 * Tests the calibration window's start-up against its records database and the backup buttons that
 * write and read a saved setup. A window built with Records::Database keeps its database file in
 * the rig's folder, and rebuild replaces the window over the same folder so that a second start
 * sees what the first one left. Removing that file, or damaging it between starts, must make
 * startUp fail with the single filesMissing prompt. Windows built with Records::InMemory read and
 * write w.memory instead. Those tests store a record there, or click a button, and then compare
 * the window's fields or the stored record.
 */
#include "calibrationwindow.h"

#include "coefficients/operations/recordoperations.h"
#include "records/recordstore.h"

#include <QDir>
#include <QFile>

namespace rx::coefficientuitest {
namespace {

using namespace control;
using control::element;

// The columns in which two setups differ, for a readable failure.
QString describeDifferences(const records::CalibrationRecord &a, const records::CalibrationRecord &b)
{
    // Only the fields named below are compared, so records that differ elsewhere (outputType or
    // the eeprom, for example) give an empty text even when they are unequal.
    QStringList d;
    // Adds "name: x / y" only when the two strings differ; a voltageLow of "0.5" against "1" adds
    // "<label>: 0.5 / 1".
    auto text = [&](const char *name, const QString &x, const QString &y) {
        if (x != y)
            d << QStringLiteral("%1: %2 / %3").arg(QLatin1String(name), x, y);
    };
    // Integers go through text as decimal strings, so the boolean constantCurrent and
    // constantVoltage fields show as 1 or 0.
    auto number = [&](const char *name, int x, int y) { text(name, QString::number(x), QString::number(y)); };
    text("电压输出低", a.voltageLow, b.voltageLow);
    text("电压输出高", a.voltageHigh, b.voltageHigh);
    text("电流输出低", a.currentLow, b.currentLow);
    text("电流输出高", a.currentHigh, b.currentHigh);
    number("温度点数", a.temperaturePointsPosition, b.temperaturePointsPosition);
    number("压力点数", a.pressurePointsPosition, b.pressurePointsPosition);
    // Four pressure points, each with three readings, and three temperature points. The labels
    // repeat for each index, so several entries can carry the same label.
    for (int k = 0; k < 4; ++k) {
        text("压力标准值", a.pressureStandards[k], b.pressureStandards[k]);
        for (int t = 0; t < 3; ++t)
            text("P_ADC", a.pressureReadings[t][k], b.pressureReadings[t][k]);
    }
    for (int t = 0; t < 3; ++t) {
        text("温度标准值", a.temperatureStandards[t], b.temperatureStandards[t]);
        text("温度ADC", a.temperatureReadings[t], b.temperatureReadings[t]);
    }
    number("SENSOR_I", a.constantCurrent, b.constantCurrent);
    number("SENSOR_V", a.constantVoltage, b.constantVoltage);
    number("REF", a.referencePosition, b.referencePosition);
    number("IEXC1", a.excitation1Position, b.excitation1Position);
    number("IEXC2", a.excitation2Position, b.excitation2Position);
    number("P_PGA", a.pressureGainPosition, b.pressureGainPosition);
    number("P_OSR", a.pressureRatePosition, b.pressureRatePosition);
    number("TEMP_SEL", a.temperatureSourcePosition, b.temperatureSourcePosition);
    number("T_PGA", a.temperatureGainPosition, b.temperatureGainPosition);
    number("T_OSR", a.temperatureRatePosition, b.temperatureRatePosition);
    number("H_LAMP", a.highClampPosition, b.highClampPosition);
    number("L_LAMP", a.lowClampPosition, b.lowClampPosition);
    return d.join(QStringLiteral("; "));
}

TEST(RecordsAtStartUp, AFreshFolderGetsTheDatabaseAndALaterMissingOneEndsTheProgram)
{
    // On a fresh folder the first start creates the database at databasePath; on failure the
    // window's messages are printed with the assertion.
    CalibrationWindow w(Records::Database);
    ASSERT_TRUE(w.window().startUp()) << w.messages().toStdString();
    const QString path = records::RecordStore::databasePath(w.rig.folder.path());
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_NE(w.coefficients().records(), nullptr);
    // Right after the first start, the new database already holds a default record.
    EXPECT_TRUE(w.coefficients().records()->loadDefault().found());

    // The second start opens it again.
    w.rebuild(Records::Database);
    ASSERT_TRUE(w.window().startUp()) << w.messages().toStdString();

    // The database is gone before the rebuild, and clearing the prompts first means only this
    // start's prompt is compared.
    ASSERT_TRUE(QFile::remove(path));
    w.rebuild(Records::Database);
    w.rig.prompt.messages.clear();
    EXPECT_FALSE(w.window().startUp());
    EXPECT_EQ(w.rig.prompt.messages, QStringList{shell::frmTest::filesMissing});
    EXPECT_FALSE(w.window().isConnected());
}

TEST(RecordsAtStartUp, AnUnreadableDatabaseEndsTheProgramToo)
{
    CalibrationWindow w(Records::Database);
    ASSERT_TRUE(w.window().startUp());
    const QString path = records::RecordStore::databasePath(w.rig.folder.path());
    QFile file(path);
    // Writing 4096 'x' bytes over the truncated file leaves something that cannot be opened as a
    // database, yet it gets the same prompt as a missing file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();

    w.rebuild(Records::Database);
    w.rig.prompt.messages.clear();
    EXPECT_FALSE(w.window().startUp());
    EXPECT_EQ(w.rig.prompt.messages, QStringList{shell::frmTest::filesMissing});
}

// A database whose first page reads but whose record pages are damaged is no
// usable database: no setup can be loaded and no calibration record kept. The
// start ends as for one that cannot be opened, rather than a window with
// blank fields that says the setup was loaded.
TEST(RecordsAtStartUp, ADatabaseWithDamagedRecordPagesEndsTheProgramToo)
{
    CalibrationWindow w(Records::Database);
    ASSERT_TRUE(w.window().startUp());
    const QString path = records::RecordStore::databasePath(w.rig.folder.path());
    w.rebuild(Records::InMemory); // closes the database
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // More than 2048 bytes means the overwritten last 512 start after byte 1536 and leave the
    // file's start intact; a 4096-byte file gets bytes 3584 to 4095 overwritten.
    ASSERT_GT(bytes.size(), 2048);
    for (qsizetype i = bytes.size() - 512; i < bytes.size(); ++i)
        bytes[i] = 'x';
    file.seek(0);
    file.write(bytes);
    file.close();

    w.rebuild(Records::Database);
    w.rig.prompt.messages.clear();
    EXPECT_FALSE(w.window().startUp());
    EXPECT_EQ(w.rig.prompt.messages, QStringList{shell::frmTest::filesMissing});
    EXPECT_FALSE(w.window().isConnected());
}

class Rx9kwRecords : public ::testing::Test {
protected:
    // Uses in-memory records with the rx9kw profile, so a record stored in w.memory before startUp
    // is what the start loads.
    Rx9kwRecords() : w(Records::InMemory, ProgramProfile::rx9kw()) {}
    CalibrationWindow w;
};

TEST_F(Rx9kwRecords, StartUpLoadsTheSavedSetupAndReselectsItsOutputType)
{
    // The values differ from the default setup so each check below can only pass if the start
    // loaded this record. Position 1 of the point count enables three point cells and disables the
    // fourth.
    records::CalibrationRecord saved = records::defaultSetupRecord();
    saved.outputType = records::OutputType::Current;
    saved.pressurePointsPosition = 1;
    saved.pressureStandards = {QStringLiteral("4.5"), QStringLiteral("11"), QStringLiteral("19.5"),
                               QStringLiteral("0")};
    saved.pressureGainPosition = 7;
    saved.constantCurrent = true;
    saved.constantVoltage = false;
    ASSERT_TRUE(w.memory.store(saved));

    ASSERT_TRUE(w.window().startUp());
    EXPECT_EQ(w.selection(Combo_jz_ylnum), 1);
    EXPECT_EQ(w.selection(Combo_sp_pga), 7);
    EXPECT_TRUE(w.ctl<QAbstractButton>(Option_jl_a)->isChecked());
    EXPECT_FALSE(w.ctl<QAbstractButton>(Option_jl_v)->isChecked());
    // The cells of the third point are in use, those of the fourth are not.
    EXPECT_TRUE(w.ctl(element(Text_temp(0), 2))->isEnabled());
    EXPECT_FALSE(w.ctl(element(Text_temp(0), 3))->isEnabled());
    // Re-selected: powered on the current loop, the standards follow its range.
    EXPECT_EQ(w.state(Command_dianliu), shell::StepState::Done);
    EXPECT_TRUE(w.rig.log().contains(QStringLiteral("AVS_MA0")));
}

class BackupButtons : public ::testing::Test {
protected:
    // A default window. Its w.memory is the store the backup buttons write to and read from.
    CalibrationWindow w;
};

TEST_F(BackupButtons, ReadBackupAfterBackUpRestoresTheWindowsSetup)
{
    ASSERT_TRUE(w.window().startUp());
    // Every field below is set away from its default, so any field the read-back misses shows up
    // in the comparison.
    w.select(Combo_jz_ylnum, 2);
    // In the adapter's own format: the connect after a read shows its stored range.
    w.type(Text_bs_vjh, QStringLiteral("4.500"));
    for (int k = 0; k < 4; ++k) {
        // Text_ds gets "4.250" to "7.250"; the temperature cells get 100007, 200007, 300007 and
        // 400007.
        w.type(element(Text_ds, k), QStringLiteral("%1.250").arg(k + 4));
        w.type(element(Text_temp(0), k), QString::number(100000 * (k + 1) + 7));
    }
    w.type(element(Text_tem_sj, 0), QStringLiteral("23.5"));
    w.type(element(Text_tem_cj, 0), QStringLiteral("812345"));
    w.ctl<QAbstractButton>(Option_jl_a)->click();
    w.select(Combo_IEXC1_set, 3);
    w.select(Combo_sp_pga, 9);
    w.select(Combo_odr_p_set, 4);
    w.select(Combo_GAIN_T_set, 2);
    w.select(Combo_CLAMPL, 5);
    chip::RamImage &image = w.window().state().ram_image;
    for (int k = 0; k < 4; ++k)
        image.set(0xC5 + k, static_cast<std::uint8_t>(0x11 * (k + 1)));
    // Taken after all edits and the RAM bytes, so it is the setup the backup has to reproduce.
    const records::CalibrationRecord before = w.coefficients().setupRecord();

    // Backing up writes the default record with an eeprom part; that part is what carries the RAM
    // bytes back.
    w.click(QStringLiteral("Command_jmbf"));
    ASSERT_EQ(w.messages(), QString());
    const records::LoadResult saved = w.memory.loadDefault();
    ASSERT_TRUE(saved.found());
    ASSERT_TRUE(saved.record.eeprom.has_value());

    // The operator changes everything; the image's DAC bytes are lost too.
    w.select(Combo_jz_ylnum, 0);
    w.type(Text_bs_vjh, QStringLiteral("3"));
    for (int k = 0; k < 4; ++k)
        w.type(element(Text_temp(0), k), QString());
    w.type(element(Text_tem_cj, 0), QStringLiteral("1"));
    w.ctl<QAbstractButton>(Option_jl_v)->click();
    w.select(Combo_sp_pga, 2);
    w.select(Combo_odr_p_set, 0);
    w.select(Combo_CLAMPL, 0);
    for (int k = 0; k < 4; ++k)
        image.set(0xC5 + k, 0);
    // Proves the edits changed the setup, so equality after the read-back can only come from the
    // backup.
    ASSERT_NE(w.coefficients().setupRecord(), before);

    // Clearing the log first makes a non-empty log below come from the read-back's connect alone.
    w.rig.bench.adapter().clearLog();
    w.click(QStringLiteral("Command_bf_rd"));
    EXPECT_EQ(w.messages(), QString());
    const records::CalibrationRecord after = w.coefficients().setupRecord();
    // On failure, the differing columns are printed.
    EXPECT_EQ(after, before) << describeDifferences(after, before).toStdString();
    EXPECT_EQ(w.text(element(Text_ds, 3)), QStringLiteral("7.250"));
    EXPECT_TRUE(w.ctl<QAbstractButton>(Option_jl_a)->isChecked());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(image.at(0xC5 + k), 0x11 * (k + 1));
    // And it connects to the adapter again.
    EXPECT_FALSE(w.rig.log().isEmpty());
    EXPECT_TRUE(w.window().isConnected());
}

TEST_F(BackupButtons, AFailedBackUpIsToldAndLeavesTheStoredRecord)
{
    ASSERT_TRUE(w.window().startUp());
    // The stored default record is the baseline. A failing store must leave it untouched, which
    // the voltageHigh check shows.
    ASSERT_TRUE(w.memory.store(records::defaultSetupRecord()));
    w.type(Text_bs_vjh, QStringLiteral("4.5"));
    w.memory.setStoresFail(true);
    w.click(QStringLiteral("Command_jmbf"));
    // Exactly one prompt, and its text starts with the backupFailed message.
    EXPECT_EQ(w.rig.prompt.messages.size(), 1);
    EXPECT_TRUE(w.messages().startsWith(coefficients::recordtext::backupFailed));
    EXPECT_EQ(w.memory.loadDefault().record.voltageHigh, records::defaultSetupRecord().voltageHigh);
}

TEST_F(BackupButtons, TheHiddenSaveKeepsTheSetupUnderTheChipsIdentity)
{
    ASSERT_TRUE(w.window().startUp());
    // The chip identity is set directly, and the hidden save stores the setup under it with no
    // eeprom part, unlike the backup.
    w.window().state().ChipID = QStringLiteral("01AB00FF");
    w.type(element(Text_ds, 0), QStringLiteral("4.000"));
    w.click(QStringLiteral("Command_shuju_save"));
    const records::LoadResult stored = w.memory.load(QStringLiteral("01AB00FF"));
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.record.pressureStandards[0], QStringLiteral("4.000"));
    EXPECT_FALSE(stored.record.eeprom.has_value());
}

} // namespace
} // namespace rx::coefficientuitest
