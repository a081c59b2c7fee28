/*
 * Checks AdapterLink::Comm_Send on virtual time. LinkOnSim wires the link to a SimAdapter served
 * on port 3, and its tests turn on adapter faults that apply to a set number of exchanges.
 * LinkOnSim9kw runs the same setup under the other program profile, where the pause after sending
 * and the handling of empty reads differ. LinkOnScript replaces the simulator with a
 * ScriptedDevice fed hand-made byte chunks, with the key index fixed at 0. A call returns the
 * payload text on success or "Err" on failure, and time-outs and replies that lack a start mark
 * also leave status texts.
 */
#include "link/adapterlink.h"
#include "link/frame.h"
#include "linkfixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rx;
using namespace rx::test;

namespace {

// Status texts are compared by exact equality, so these must match the link's wording character
// for character.
const QString timeoutText = QStringLiteral("通信超时！");
const QString nonConformingText = QStringLiteral("接受数据不符合规范。");

// The link against the in-process simulated adapter on virtual time.
class LinkOnSim : public ::testing::Test {
protected:
    explicit LinkOnSim(const ProgramProfile &profile = ProgramProfile::rx40m())
        : profile_(profile), ports_(adapter_, clock_, 3), link_(profile_, ports_, clock_, status_)
    {
        // The port number is set but not opened, so the first exchange opens port 3 on demand.
        link_.setPortNumber(3);
    }

    // Sends and reports the virtual time the exchange took.
    QString send(const QString &command, int delay, qint64 *tookMs = nullptr)
    {
        const qint64 t0 = clock_.nowMs();
        const QString reply = link_.Comm_Send(command, delay);
        if (tookMs)
            *tookMs = clock_.nowMs() - t0;
        return reply;
    }

    // Resends show up as repeated entries, so the count equals the number of times the command was
    // sent.
    int countInLog(const QString &command) const { return adapter_.commandLog().count(command); }

    ProgramProfile profile_;
    VirtualClock clock_;
    sim::SimAdapter adapter_{7};
    sim::SimPortProvider ports_;
    RecordingStatus status_;
    AdapterLink link_;
};

class LinkOnSim9kw : public LinkOnSim {
protected:
    LinkOnSim9kw() : LinkOnSim(ProgramProfile::rx9kw()) {}
};

// Finds a command whose reply check holds a letter, so lower-case digits differ.
QString commandWithLetterInCheck(sim::SimAdapter &adapter)
{
    // The check digits are the two characters just before the closing mark. A digit pair differs
    // from its lower-case form only if it holds a letter. An empty result means none of these
    // commands qualifies, which the calling test rejects.
    for (const char *c : {"VER", "V_DSH", "A_DSH", "AJZH", "VJZH", "AJZL", "VJZL", "EGR"}) {
        const QByteArray frame = replyFrame(adapter.answer(QString::fromLatin1(c), 0).toLatin1());
        const QByteArray digits = frame.mid(frame.size() - 3, 2);
        if (digits != digits.toLower())
            return QString::fromLatin1(c);
    }
    return {};
}

} // namespace

TEST_F(LinkOnSim, ReturnsThePayloadOfAGoodReply)
{
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    EXPECT_TRUE(status_.texts.isEmpty());
    EXPECT_EQ(adapter_.commandLog(), QStringList{QStringLiteral("VER")});
}

// Forces each drawn key index in turn, so every request key must give a frame the adapter decodes.
TEST_F(LinkOnSim, EveryRequestKeyOfTheTableReachesTheAdapter)
{
    for (int index = 0; index < LinkKeys::drawnRequestKeys; ++index) {
        link_.setKeyIndexSource([index] { return index; });
        EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04")) << "key index " << index;
    }
}

TEST_F(LinkOnSim, NoReplyTimesOutAfterThePauseAndTheDelay)
{
    adapter_.faults().noReply = 1;
    qint64 took = 0;
    EXPECT_EQ(send(QStringLiteral("VER"), 400, &took), QStringLiteral("Err"));
    EXPECT_EQ(status_.texts, QStringList{timeoutText});
    // 20 ms pause after sending plus 401 ms of waiting: the wait ends only once the delay has been
    // exceeded.
    EXPECT_EQ(took, 20 + 401); // "more than" the delay, counted after the 20 ms pause
}

TEST_F(LinkOnSim9kw, NoPauseAfterSendingInTheOtherProgram)
{
    adapter_.faults().noReply = 1;
    qint64 took = 0;
    EXPECT_EQ(send(QStringLiteral("VER"), 400, &took), QStringLiteral("Err"));
    // Without the pause the time-out takes 401 ms. The fault covers one exchange, so the next one
    // is answered in under 20 ms.
    EXPECT_EQ(took, 401);
    EXPECT_EQ(send(QStringLiteral("VER"), 400, &took), QStringLiteral("VX17V1.04"));
    EXPECT_LT(took, 20);
}

TEST_F(LinkOnSim, LateReplyCountsOnlyWithinTheDelay)
{
    adapter_.faults().late = 1;
    adapter_.faults().lateMs = 350;
    // 350 ms is within the 400 ms delay, so it counts. 500 ms is past it, so that exchange fails.
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    adapter_.faults().late = 1;
    adapter_.faults().lateMs = 500;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));
    EXPECT_EQ(status_.texts, QStringList{timeoutText});
    // The late reply of the failed exchange has arrived by the next one and is discarded.
    clock_.sleepMs(200);
    // The late VER reply is already waiting when VJZH is sent. The link must drop it and return
    // VJZH's own payload.
    EXPECT_EQ(send(QStringLiteral("VJZH"), 400), QStringLiteral("4.500"));
}

TEST_F(LinkOnSim, UsedUpLateFaultDelaysNoLaterReply)
{
    adapter_.faults().late = 1;
    adapter_.faults().lateMs = 5000;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));
    qint64 took = 0;
    // The 5000 ms lateness was used up by the failed exchange and does not slow the next one.
    EXPECT_EQ(send(QStringLiteral("VJZH"), 400, &took), QStringLiteral("4.500"));
    EXPECT_LT(took, 50);
}

TEST_F(LinkOnSim, WrongOrLowerCaseCheckDigitsFailWithoutStatusText)
{
    adapter_.faults().wrongCheck = 1;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));

    const QString command = commandWithLetterInCheck(adapter_);
    ASSERT_FALSE(command.isEmpty());
    adapter_.faults().lowerCaseCheck = 1;
    EXPECT_EQ(send(command, 400), QStringLiteral("Err"));
    EXPECT_TRUE(status_.texts.isEmpty());
    // Two commands logged for two failed exchanges, so a bad check is neither resent nor reported.
    EXPECT_EQ(adapter_.commandLog().size(), 2); // no resend for a bad check
}

TEST_F(LinkOnSim, MissingStartMarkIsRequestedAgainWithAFreshKey)
{
    std::vector<int> drawn;
    int next = 0;
    link_.setKeyIndexSource([&] {
        drawn.push_back(next);
        return next++ % 4;
    });
    // Two replies lack the start mark. Each one logs a status text and is sent again with a newly
    // drawn key, and the third send succeeds. That gives three sends and three draws.
    adapter_.faults().missingBrace = 2;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    EXPECT_EQ(status_.texts, (QStringList{nonConformingText, nonConformingText}));
    EXPECT_EQ(countInLog(QStringLiteral("VER")), 3);
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(LinkOnSim, SixRepliesWithoutStartMarkGiveAnEmptyText)
{
    adapter_.faults().missingBrace = sim::AdapterFaults::Always;
    const QString reply = send(QStringLiteral("VER"), 400);
    // After six sends the link gives up with an empty text, not "Err".
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_NE(reply, QStringLiteral("Err"));
    EXPECT_EQ(countInLog(QStringLiteral("VER")), 6);
    EXPECT_EQ(status_.texts.size(), 6);
}

TEST_F(LinkOnSim, ReplySplitIntoChunksIsJoinedBeforeTheCheck)
{
    adapter_.faults().split = sim::AdapterFaults::Always;
    adapter_.faults().splitPieces = 4;
    // Four pieces 30 ms apart take 90 ms, well inside the 400 ms delay, and are joined before the
    // check.
    adapter_.faults().splitGapMs = 30;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    EXPECT_EQ(send(QStringLiteral("AJZH"), 400), QStringLiteral("20.000"));
}

TEST_F(LinkOnSim, BytesAfterTheClosingMarkEndInTheTimeOut)
{
    // Extra bytes after the closing mark leave the reply incomplete, so the exchange runs to its
    // time-out.
    adapter_.faults().trailingBytes = 1;
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));
    EXPECT_EQ(status_.texts, QStringList{timeoutText});
}

TEST_F(LinkOnSim, StaleInputBeforeTheRequestIsDiscarded)
{
    ASSERT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04")); // opens the port
    // Stale bytes, ending in a closing mark, sit in the open port before the next request, and the
    // link must discard them first.
    ports_.lastOpened()->injectInput(QByteArray("\x70garbage}", 9));
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
}

TEST_F(LinkOnSim, EmptyReadIsPassedOverInThisProgram)
{
    ASSERT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    ports_.lastOpened()->injectEmptyRead();
    // Under this profile an empty read is skipped and the wait goes on until the real reply.
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
}

TEST_F(LinkOnSim9kw, EmptyReadEndsTheExchangeInTheOtherProgram)
{
    ASSERT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    ports_.lastOpened()->injectEmptyRead();
    // Under the 9kw profile the same empty read ends the exchange with "Err".
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));
}

TEST_F(LinkOnSim, OpensThePortWhenClosedAndFailsWhenItCannot)
{
    link_.closePort();
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    EXPECT_TRUE(link_.isPortOpen());
    link_.closePort();
    // The provider serves only port 3, so opening port 4 fails. That gives "Err" and no status
    // text.
    link_.setPortNumber(4); // nothing there
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("Err"));
    EXPECT_TRUE(status_.texts.isEmpty());
}

TEST_F(LinkOnSim, CommandThatCannotBeScrambledFailsBeforeSending)
{
    // 0xFF plus its position of 1 already passes 255 whatever the key, so scrambling fails and
    // nothing is sent.
    EXPECT_EQ(send(QString(QChar(0xFF)), 400), QStringLiteral("Err"));
    EXPECT_TRUE(adapter_.commandLog().isEmpty());
}

TEST_F(LinkOnSim, SecondExchangeWhileOneIsWaitingIsRefused)
{
    adapter_.faults().late = 1;
    adapter_.faults().lateMs = 100;
    QStringList nested;
    link_.setIdleHook([&] {
        // The nested call is tried only once, while the outer exchange waits 100 ms for its late
        // reply. It is refused and never reaches the adapter.
        if (nested.isEmpty())
            nested << link_.Comm_Send(QStringLiteral("EGR"), 200);
    });
    EXPECT_EQ(send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    EXPECT_EQ(nested, QStringList{QStringLiteral("Err")});
    EXPECT_EQ(adapter_.commandLog(), QStringList{QStringLiteral("VER")});
    EXPECT_FALSE(link_.isBusy());
}

TEST_F(LinkOnSim, DashFormsTravelInParameterLetters)
{
    link_.PC_COMMAND(QStringLiteral("OWIR-80-03"), 500);
    // Each dashed field is read as hex: "80" gives 128 and "03" gives 3.
    EXPECT_EQ(adapter_.commandLog(), QStringList{QStringLiteral("OWIRA=128N=3")});
}

// Replies the simulator cannot produce, fed byte for byte.
class LinkOnScript : public ::testing::Test {
protected:
    LinkOnScript() : link_(profile_, ports_, clock_, status_)
    {
        // The link owns each Forward and destroys it when the port closes, while device_ stays
        // with the fixture.
        ports_.ports[1] = [this] { return std::unique_ptr<SerialDevice>(new Forward(device_)); };
        link_.setPortNumber(1);
        link_.setKeyIndexSource([] { return 0; });
    }

    // Lets the test keep the device while the link owns a handle to it.
    struct Forward final : SerialDevice {
        explicit Forward(ScriptedDevice &d) : d(d) {}
        QByteArray readAll() override { return d.readAll(); }
        bool write(const QByteArray &b) override { return d.write(b); }
        bool waitForInput(int t) override { return d.waitForInput(t); }
        ScriptedDevice &d;
    };

    ProgramProfile profile_ = ProgramProfile::rx40m();
    VirtualClock clock_;
    ScriptedDevice device_{clock_};
    MapProvider ports_;
    RecordingStatus status_;
    AdapterLink link_;
};

TEST_F(LinkOnScript, SendsTheScrambledFrameWithTheDrawnKey)
{
    device_.replyWith({adapterBytes(replyFrame("VX17V1.04"), 4)});
    ASSERT_EQ(link_.Comm_Send(QStringLiteral("VER"), 400), QStringLiteral("VX17V1.04"));
    const int k = LinkKeys::standard().request[0];
    // The layout matches the request frame checked in the frame tests, using the request key at
    // table index 0.
    const QByteArray expected = bytes({0x7D + k, 0x57 + k, 0x47 + k, 0x55 + k, 0x05 + k});
    ASSERT_EQ(device_.written.size(), 1u);
    EXPECT_EQ(device_.written[0], expected);
}

TEST_F(LinkOnScript, FrameWithoutPayloadGivesAnEmptyText)
{
    device_.replyWith({adapterBytes(replyFrame(""), 0)});
    const QString reply = link_.Comm_Send(QStringLiteral("X"), 400);
    EXPECT_TRUE(reply.isEmpty());
    // A frame with no payload gives an empty text, which differs from "Err".
    EXPECT_NE(reply, QStringLiteral("Err"));
}

TEST_F(LinkOnScript, KeyFromTheFirstChunkRunsOnAcrossByteSizedChunks)
{
    const QByteArray wire = adapterBytes(replyFrame("12 34 255"), 9);
    std::vector<QByteArray> chunks;
    // One byte per chunk, so the key learned from the first byte must carry across every later
    // chunk.
    for (char b : wire)
        chunks.push_back(QByteArray(1, b));
    device_.replyWith(chunks, 2);
    EXPECT_EQ(link_.Comm_Send(QStringLiteral("OWIRA=128N=2"), 400), QStringLiteral("12 34 255"));
}

TEST_F(LinkOnScript, ReplyCompletedWhenTheDelayRunsOutStillCounts)
{
    const QByteArray wire = adapterBytes(replyFrame("OK"), 2);
    // First byte 1 ms after sending; the rest exactly 400 ms after the 20 ms pause.
    device_.replyWith({wire.left(1), wire.mid(1)}, 419);
    EXPECT_EQ(link_.Comm_Send(QStringLiteral("EGR"), 400), QStringLiteral("OK"));
    // The same reply completed two ms later misses the limit and fails.
    device_.replyWith({wire.left(1), wire.mid(1)}, 421);
    EXPECT_EQ(link_.Comm_Send(QStringLiteral("EGR"), 400), QStringLiteral("Err"));
}

TEST_F(LinkOnSim, TheObserverHearsEachExchangeWithWhatTheCallerGot)
{
    struct Heard {
        QString command, reply;
        qint64 started;
    };
    std::vector<Heard> heard;
    link_.setExchangeObserver([&heard](const QString &command, const QString &reply, qint64 started) {
        heard.push_back({command, reply, started});
    });
    send(QStringLiteral("VER"), 400);
    adapter_.faults().noReply = 1;
    const qint64 secondStarted = clock_.nowMs();
    send(QStringLiteral("A_ADP"), 400);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].command, QStringLiteral("VER"));
    EXPECT_EQ(heard[0].reply, QStringLiteral("VX17V1.04"));
    // The start time is the virtual time at the beginning of the exchange. Failed exchanges are
    // reported too, with the "Err" the caller got.
    EXPECT_EQ(heard[0].started, 0);
    EXPECT_EQ(heard[1].command, QStringLiteral("A_ADP"));
    EXPECT_EQ(heard[1].reply, QStringLiteral("Err"));
    EXPECT_EQ(heard[1].started, secondStarted);
}
