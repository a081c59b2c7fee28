#include "production/recipe.h"

#include "qstringprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rx::production;

namespace {

// The smallest recipe a run accepts: everything else has a default.
const QByteArray minimal = "[controller]\naddress = \"2\"\n";

// Joins every error as "line: message", one per line, so a failed assertion prints the whole
// report. Gives an empty string when there are no errors.
QString describe(const RecipeResult &result)
{
    QString all;
    for (const RecipeError &e : result.errors)
        all += QStringLiteral("%1: %2\n").arg(e.line).arg(e.message);
    return all;
}

// The default path only names the recipe; no file is read. It sits in /bench/recipes so tests can
// check that default and relative output folders resolve against that folder.
RecipeResult parsed(const QByteArray &text, const QString &path = QStringLiteral("/bench/recipes/r.toml"))
{
    return parseRecipe(text, path);
}

} // namespace

// RX_EXAMPLES_DIR is a string-literal macro joined to the file name at compile time. The recipe
// keeps the path exactly as it was passed in.
TEST(RecipeTest, ShippedExampleHoldsTheRunItDescribes)
{
    const QString path = QStringLiteral(RX_EXAMPLES_DIR "/current-3t4p.toml");
    const RecipeResult result = readRecipe(path);
    ASSERT_TRUE(result.ok()) << describe(result).toStdString();
    const Recipe &r = *result.recipe;
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.profile, QStringLiteral("rx40m"));
    EXPECT_EQ(r.port, 1);
    EXPECT_TRUE(r.device.isEmpty());
    EXPECT_FALSE(r.controller.isEmpty());
    EXPECT_FALSE(r.chamber.isEmpty());
    EXPECT_EQ(r.target, RecipeTarget::Current);
    EXPECT_DOUBLE_EQ(r.low, 4.0);
    EXPECT_DOUBLE_EQ(r.high, 20.0);
    EXPECT_EQ(r.excitation, RecipeExcitation::Voltage);
    // An absent pressureGain stands for automatic gain, as the message says.
    EXPECT_FALSE(r.pressureGain.has_value()) << "automatic gain";
    EXPECT_TRUE(r.lists.empty());
    // Temperatures stay in the order written (25, -10, 60) and are not sorted.
    EXPECT_EQ(r.temperatures, (std::vector<double>{25.0, -10.0, 60.0}));
    ASSERT_EQ(r.pressures.size(), 4u);
    EXPECT_DOUBLE_EQ(r.pressures[0], 0.0);
    // The inner fractions 1/3 and 2/3 cannot be held exactly in a double, so they are compared
    // within 1e-6 rather than exactly.
    EXPECT_NEAR(r.pressures[1], 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(r.pressures[2], 2.0 / 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(r.pressures[3], 1.0);
    EXPECT_EQ(r.verificationPoints, 5);
    EXPECT_FALSE(r.hysteresis);
    EXPECT_DOUBLE_EQ(r.tolerancePercent, 0.05);
    // Both folders come out as absolute paths under the example's folder.
    EXPECT_EQ(r.certificates, QStringLiteral(RX_EXAMPLES_DIR "/certificates"));
    EXPECT_EQ(r.logs, QStringLiteral(RX_EXAMPLES_DIR "/logs"));
}

TEST(RecipeTest, MinimalRecipeTakesTheDefaults)
{
    const RecipeResult result = parsed(minimal);
    ASSERT_TRUE(result.ok()) << describe(result).toStdString();
    const Recipe &r = *result.recipe;
    EXPECT_EQ(r.profile, QStringLiteral("rx40m"));
    // Port 0 here means "not given", even though writing port = 0 is refused (see the "port 0"
    // case). With no device either, the message says the port search is used.
    EXPECT_EQ(r.port, 0);
    EXPECT_TRUE(r.device.isEmpty()) << "neither: the port search";
    EXPECT_EQ(r.controller, QStringLiteral("2"));
    EXPECT_TRUE(r.chamber.isEmpty()) << "one temperature runs at the bench's own";
    EXPECT_EQ(r.target, RecipeTarget::Current);
    EXPECT_DOUBLE_EQ(r.low, 4.0);
    EXPECT_DOUBLE_EQ(r.high, 20.0);
    EXPECT_EQ(r.temperatures, (std::vector<double>{25.0}));
    EXPECT_EQ(r.pressures.size(), 4u);
    // With no [output] table, both folders default to the folder of the path given to parsed.
    EXPECT_EQ(r.certificates, QStringLiteral("/bench/recipes"));
    EXPECT_EQ(r.logs, QStringLiteral("/bench/recipes"));
}

// Choosing a voltage output changes the default range from 4–20 to 0.5–4.5 for the 5 V outputs and
// 0.5–9.5 for the 10 V output.
TEST(RecipeTest, VoltageTargetsTakeTheirOwnRangeUnlessNamed)
{
    struct Case {
        const char *output;
        RecipeTarget target;
        double low, high;
    };
    const Case cases[] = {{"absolute-5v", RecipeTarget::Absolute5V, 0.5, 4.5},
                          {"ratiometric-5v", RecipeTarget::Ratiometric5V, 0.5, 4.5},
                          {"voltage-10v", RecipeTarget::Voltage10V, 0.5, 9.5}};
    for (const Case &c : cases) {
        // The [target] table is appended after [controller], so table order in the file does not
        // matter.
        const RecipeResult result = parsed(minimal + "[target]\noutput = \"" + c.output + "\"\n");
        ASSERT_TRUE(result.ok()) << c.output << "\n" << describe(result).toStdString();
        EXPECT_EQ(result.recipe->target, c.target) << c.output;
        EXPECT_DOUBLE_EQ(result.recipe->low, c.low) << c.output;
        EXPECT_DOUBLE_EQ(result.recipe->high, c.high) << c.output;
        // targetName must give back exactly the name used in the TOML, so the two convert both
        // ways.
        EXPECT_EQ(targetName(c.target), QLatin1String(c.output));
    }
    // Explicit low and high replace the derived defaults, here the full 0–10, which is still
    // inside the 0 to 11 limit tested below.
    const RecipeResult named = parsed(minimal + "[target]\noutput = \"voltage-10v\"\nlow = 0\nhigh = 10\n");
    ASSERT_TRUE(named.ok()) << describe(named).toStdString();
    EXPECT_DOUBLE_EQ(named.recipe->low, 0.0);
    EXPECT_DOUBLE_EQ(named.recipe->high, 10.0);
}

TEST(RecipeTest, ChannelSettingsAreKeptAsTheWindowsEntries)
{
    // List names and entries are stored as text under their own names. A whole-number
    // pressure_gain of 48 is stored as the text "48".
    const RecipeResult result = parsed(minimal
                                       + "[channels]\n"
                                         "excitation = \"current\"\n"
                                         "pressure_gain = 48\n"
                                         "[channels.lists]\n"
                                         "Combo_odr_p_set = \"75Hz\"\n"
                                         "Combo_IEXC1_set = \"750uA\"\n"
                                         "Combo_CLAMPH = \"24.000\"\n");
    ASSERT_TRUE(result.ok()) << describe(result).toStdString();
    const Recipe &r = *result.recipe;
    EXPECT_EQ(r.excitation, RecipeExcitation::Current);
    EXPECT_EQ(r.pressureGain, QStringLiteral("48")) << "a whole number reads as the entry";
    // std::map sorts by key, so this comparison does not depend on the order the lists appear in
    // the file.
    EXPECT_EQ(r.lists, (std::map<QString, QString>{{QStringLiteral("Combo_odr_p_set"), QStringLiteral("75Hz")},
                                                   {QStringLiteral("Combo_IEXC1_set"), QStringLiteral("750uA")},
                                                   {QStringLiteral("Combo_CLAMPH"), QStringLiteral("24.000")}}));

    // A gain written as text is kept character for character, non-ASCII included, so the reader
    // must decode the bytes as UTF-8.
    const RecipeResult text = parsed(minimal + "[channels]\npressure_gain = \"1禁用BUFFER\"\n");
    ASSERT_TRUE(text.ok()) << describe(text).toStdString();
    EXPECT_EQ(text.recipe->pressureGain, QStringLiteral("1禁用BUFFER"));
}

// Each bad recipe gives exactly one error, on its line, saying what is wrong.
TEST(RecipeTest, BadRecipesAreRefusedWithTheLine)
{
    // line is the expected error line, where 0 means the error has no line of its own. word is a
    // fragment the message must contain, compared case-insensitively.
    struct Case {
        const char *name;
        const char *text;
        int line;
        const char *word;
    };
    const Case cases[] = {
        {"syntax error", "[controller]\naddress = \"2\"\n\n[points]\nsoak_s = \n", 5, "TOML"},
        {"unclosed table header", "[controller\naddress = \"2\"\n", 1, "TOML"},
        {"duplicate key", "[controller]\naddress = \"2\"\naddress = \"3\"\n", 3, "TOML"},
        {"unknown key", "[controller]\naddress = \"2\"\ntimeout = 5000\n", 3, "unknown key controller.timeout"},
        {"unknown table", "[controller]\naddress = \"2\"\n[verificaton]\npoints = 5\n", 3,
         "unknown table [verificaton]"},
        {"unknown top-level key", "profile = \"rx40m\"\n[controller]\naddress = \"2\"\n", 1, "unknown key profile"},
        {"table written as a value", "program = \"rx40m\"\n[controller]\naddress = \"2\"\n", 1, "a table"},
        {"wrong type", "[controller]\naddress = \"2\"\n[points]\nsoak_s = \"5\"\n", 4, "whole number"},
        {"fraction for a whole number", "[adapter]\nport = 3.0\n[controller]\naddress = \"2\"\n", 2, "whole number"},
        {"text for a number", "[controller]\naddress = \"2\"\n[target]\nlow = \"4\"\n", 4, "number"},
        {"text in the temperatures", "[controller]\naddress = \"2\"\n[points]\ntemperatures = [\n  25,\n  \"60\",\n]\n",
         6, "number"},
        {"flag as text", "[controller]\naddress = \"2\"\n[verification]\nhysteresis = \"yes\"\n", 4, "true or false"},
        {"missing controller", "[points]\nsoak_s = 1\n", 0, "controller"},
        {"controller without address", "[adapter]\nport = 1\n\n[controller]\ntimeout_ms = 5000\n", 4,
         "controller.address"},
        {"bad controller address", "[controller]\naddress = \"16\"\n", 2, "port numbers"},
        {"bad controller tcp port", "[controller]\naddress = \"bench-pc:99999\"\n", 2, "TCP"},
        {"controller time-out too short", "[controller]\naddress = \"2\"\ntimeout_ms = 10\n", 3, "1000"},
        {"chamber missing with two temperatures", "[controller]\naddress = \"2\"\n[points]\ntemperatures = [25, 60]\n",
         4, "chamber"},
        {"chamber without address",
         "[controller]\naddress = \"2\"\n[chamber]\ntimeout_ms = 9000\n[points]\n"
         "temperatures = [25, 60]\n",
         3, "chamber.address"},
        {"bad chamber address", "[controller]\naddress = \"2\"\n[chamber]\naddress = \"\"\n", 4, "chamber.address"},
        {"four temperatures",
         "[controller]\naddress = \"2\"\n[chamber]\naddress = \"3\"\n[points]\n"
         "temperatures = [25, -10, 60, 85]\n",
         6, "1 to 3"},
        {"no temperature", "[controller]\naddress = \"2\"\n[points]\ntemperatures = []\n", 4, "1 to 3"},
        {"a temperature twice",
         "[controller]\naddress = \"2\"\n[chamber]\naddress = \"3\"\n[points]\n"
         "temperatures = [25,\n 25]\n",
         7, "twice"},
        {"one pressure", "[controller]\naddress = \"2\"\n[points]\npressures = [0.5]\n", 4, "2 to 4"},
        {"five pressures", "[controller]\naddress = \"2\"\n[points]\npressures = [0, 0.25, 0.5, 0.75, 1]\n", 4,
         "2 to 4"},
        {"pressures not rising", "[controller]\naddress = \"2\"\n[points]\npressures = [\n0,\n0.5,\n0.5,\n1]\n", 7,
         "rise"},
        {"pressures falling", "[controller]\naddress = \"2\"\n[points]\npressures = [1, 0]\n", 4, "rise"},
        {"fraction above 1", "[controller]\naddress = \"2\"\n[points]\npressures = [0, 1.2]\n", 4, "0 to 1"},
        {"fraction below 0", "[controller]\naddress = \"2\"\n[points]\npressures = [-0.1, 1]\n", 4, "0 to 1"},
        {"not a number", "[controller]\naddress = \"2\"\n[points]\npressures = [0, nan]\n", 4, "finite"},
        {"negative soak", "[controller]\naddress = \"2\"\n[points]\nsoak_s = -1\n", 4, "0 to"},
        {"bad output name", "[controller]\naddress = \"2\"\n[target]\noutput = \"4-20mA\"\n", 4, "target.output"},
        {"low at high", "[controller]\naddress = \"2\"\n[target]\nlow = 20\nhigh = 20\n", 5, "below"},
        {"low above high", "[controller]\naddress = \"2\"\n[target]\nhigh = 4\nlow = 20\n", 5, "below"},
        {"low above the default high", "[controller]\naddress = \"2\"\n[target]\nlow = 20.5\n", 4, "below"},
        {"end beyond the output stage", "[controller]\naddress = \"2\"\n[target]\nhigh = 30\n", 4, "0 to 24"},
        {"10 V end beyond 11 V", "[controller]\naddress = \"2\"\n[target]\noutput = \"voltage-10v\"\nhigh = 12\n", 5,
         "0 to 11"},
        {"bad excitation", "[controller]\naddress = \"2\"\n[channels]\nexcitation = \"bridge\"\n", 4, "excitation"},
        {"bad gain entry", "[controller]\naddress = \"2\"\n[channels]\npressure_gain = \"47\"\n", 4, "pressure_gain"},
        {"bad gain number", "[controller]\naddress = \"2\"\n[channels]\npressure_gain = 3\n", 4, "pressure_gain"},
        {"unknown list name", "[controller]\naddress = \"2\"\n[channels.lists]\nCombo_GAIN_P = \"48\"\n", 4,
         "unknown list"},
        {"gain given as a list", "[controller]\naddress = \"2\"\n[channels.lists]\nCombo_sp_pga = \"48\"\n", 4,
         "pressure_gain"},
        {"point count given as a list", "[controller]\naddress = \"2\"\n[channels.lists]\nCombo_jz_ylnum = \"3\"\n", 4,
         "[points]"},
        {"bad list entry", "[controller]\naddress = \"2\"\n[channels.lists]\nCombo_odr_p_set = \"76Hz\"\n", 4,
         "no entry"},
        {"list entry of another kind", "[controller]\naddress = \"2\"\n[channels.lists]\nCombo_odr_p_set = 75\n", 4,
         "a text"},
        {"clamp entry of another target",
         "[controller]\naddress = \"2\"\n[target]\noutput = \"voltage-10v\"\n[channels.lists]\n"
         "Combo_CLAMPH = \"24.000\"\n",
         6, "no entry"},
        {"port 0", "[adapter]\nport = 0\n[controller]\naddress = \"2\"\n", 2, "1 to 15"},
        {"port 16", "[adapter]\nport = 16\n[controller]\naddress = \"2\"\n", 2, "1 to 15"},
        {"port and device", "[adapter]\nport = 3\ndevice = \"/dev/ttyUSB0\"\n[controller]\naddress = \"2\"\n", 3,
         "not both"},
        {"empty device", "[adapter]\ndevice = \" \"\n[controller]\naddress = \"2\"\n", 2, "no device"},
        {"bad profile", "[program]\nprofile = \"rx50\"\n[controller]\naddress = \"2\"\n", 2, "rx40m or rx9kw"},
        {"tolerance 0", "[controller]\naddress = \"2\"\n[verification]\ntolerance = 0\n", 4, "above 0"},
        {"negative tolerance", "[controller]\naddress = \"2\"\n[verification]\ntolerance = -0.05\n", 4, "above 0"},
        {"one verification point", "[controller]\naddress = \"2\"\n[verification]\npoints = 1\n", 4, "2 to 21"},
        {"22 verification points", "[controller]\naddress = \"2\"\n[verification]\npoints = 22\n", 4, "2 to 21"},
        {"empty folder", "[controller]\naddress = \"2\"\n[output]\nlogs = \"\"\n", 4, "no folder"},
        {"not UTF-8", "[controller]\naddress = \"2\"\n[output]\noperator = \"M\xfcller\"\n", 4, "UTF-8"},
    };
    // SCOPED_TRACE tags each failure with the case name. The ASSERT on the error count returns
    // from the whole test, so the cases after a failing one go unchecked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RecipeResult result = parsed(QByteArray(c.text));
        EXPECT_FALSE(result.ok());
        // A refused recipe carries no partial Recipe, only its errors.
        EXPECT_FALSE(result.recipe.has_value());
        ASSERT_EQ(result.errors.size(), 1u) << describe(result).toStdString();
        EXPECT_EQ(result.errors[0].line, c.line) << result.errors[0].message.toStdString();
        EXPECT_TRUE(result.errors[0].message.contains(QString::fromUtf8(c.word), Qt::CaseInsensitive))
            << result.errors[0].message.toStdString();
    }
}

// Seven errors are expected from eleven lines. They are: 40 points (above 21), tolerance 0, the
// COM99 address, two temperatures without a chamber, pressure 1.5 (above 1), profile rx41m, and
// the unknown key colour. They must come back sorted by line.
TEST(RecipeTest, EveryErrorOfAFileIsReportedInLineOrder)
{
    // The reader takes the tables in its own order; the report follows the file.
    const QByteArray text = "[verification]\n"          // 1
                            "points = 40\n"             // 2
                            "tolerance = 0\n"           // 3
                            "[controller]\n"            // 4
                            "address = \"COM99\"\n"     // 5
                            "[points]\n"                // 6
                            "temperatures = [25, 60]\n" // 7 (no chamber)
                            "pressures = [0, 1.5]\n"    // 8
                            "[program]\n"               // 9
                            "profile = \"rx41m\"\n"     // 10
                            "colour = \"red\"\n";       // 11
    const RecipeResult result = parsed(text);
    EXPECT_FALSE(result.ok());
    std::vector<int> lines;
    for (const RecipeError &e : result.errors)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 5, 7, 8, 10, 11})) << describe(result).toStdString();
}

TEST(RecipeTest, OutputFoldersAreResolvedAgainstTheRecipesFolder)
{
    // "certs" joins onto /bench/recipes, and "../logs/./today" must also be cleaned of its "." and
    // ".." segments to give /bench/logs/today.
    const QByteArray text = minimal + "[output]\ncertificates = \"certs\"\nlogs = \"../logs/./today\"\n";
    const RecipeResult relative = parsed(text, QStringLiteral("/bench/recipes/line2.toml"));
    ASSERT_TRUE(relative.ok()) << describe(relative).toStdString();
    EXPECT_EQ(relative.recipe->certificates, QStringLiteral("/bench/recipes/certs"));
    EXPECT_EQ(relative.recipe->logs, QStringLiteral("/bench/logs/today"));

    const RecipeResult absolute = parsed(minimal + "[output]\ncertificates = \"/srv/certificates\"\n");
    ASSERT_TRUE(absolute.ok());
    EXPECT_EQ(absolute.recipe->certificates, QStringLiteral("/srv/certificates"));

    // Read from a file named relatively, the folders are still the file's.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("recipes")));
    QFile file(dir.filePath(QStringLiteral("recipes/r.toml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The working directory is saved, then restored straight after the read and before any ASSERT.
    // A failing assertion therefore cannot leave later tests running in the temporary folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Expected paths are built from the directory Qt reports once inside it, rather than from
    // dir.path(), so the comparison matches the form readRecipe resolves against.
    const QString here = QDir::currentPath();
    const RecipeResult read = readRecipe(QStringLiteral("recipes/r.toml"));
    QDir::setCurrent(before);
    ASSERT_TRUE(read.ok()) << describe(read).toStdString();
    EXPECT_EQ(read.recipe->certificates, here + QStringLiteral("/recipes/certs"));
    // "../logs" from the recipes subfolder lands in the temporary folder itself.
    EXPECT_EQ(read.recipe->logs, here + QStringLiteral("/logs/today"));
}

TEST(RecipeTest, AFileThatCannotBeReadIsAnErrorOfTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RecipeResult missing = readRecipe(dir.filePath(QStringLiteral("none.toml")));
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0].line, 0);
    EXPECT_FALSE(missing.ok());

    const RecipeResult folder = readRecipe(dir.path());
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_EQ(folder.errors[0].line, 0);

    QFile big(dir.filePath(QStringLiteral("big.toml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The padding is one long line of '#', which TOML reads as a comment, so the refusal can come
    // only from the file's size.
    big.write(minimal + QByteArray(70 * 1024, '#'));
    big.close();
    const RecipeResult tooBig = readRecipe(big.fileName());
    ASSERT_EQ(tooBig.errors.size(), 1u);
    EXPECT_EQ(tooBig.errors[0].line, 0);
}
