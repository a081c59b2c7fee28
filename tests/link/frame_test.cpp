/*
 * Tests the frame helpers directly. It checks request scrambling by position and key, the XOR
 * check digits, the request and reply key tables shared with the simulated firmware, and
 * ReplyDecoder, which learns the reply key from the first byte and reports Pending, Payload or a
 * failure state. The local scramble builds reply wire bytes by subtracting the key and the
 * position from each plain byte.
 */
#include "link/frame.h"
#include "link/linkkeys.h"
#include "link/replydecoder.h"
#include "sim/simwire.h"

#include <gtest/gtest.h>

using namespace rx;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Each value is cut to one char, so values above 255 would wrap.
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace

TEST(RequestFrame, VerIsStartMarkCommandAndEndMarkShiftedByPositionAndKey)
{
    for (int key : {0, 3, 9}) {
        const auto sent = frame::scrambleRequest(QStringLiteral("VER"), key);
        ASSERT_TRUE(sent);
        // The start mark sits at position 0 and gets only the key. Each command byte and the end
        // byte also gets its position added.
        const QByteArray expected = bytes({0x7D + key, 0x56 + 1 + key, 0x45 + 2 + key, 0x52 + 3 + key, 0x01 + 4 + key});
        EXPECT_EQ(*sent, expected) << "key " << key;
    }
}

TEST(RequestFrame, ByteSumAbove255IsRefused)
{
    // 0xFB at position 1 plus 1 plus key 3 is 255: still fits.
    EXPECT_TRUE(frame::scrambleRequest(QString(QChar(0xFB)), 3));
    // 0xFC plus 1 plus 3 is 256, one past a byte.
    EXPECT_FALSE(frame::scrambleRequest(QString(QChar(0xFC)), 3));
    // A character outside 8 bits is refused whatever the key.
    EXPECT_FALSE(frame::scrambleRequest(QStringLiteral("\u4E2D"), 0)); // not 8-bit text
}

TEST(Parity, XorOfEverythingButTheLastThreeCharacters)
{
    // Only "{OK" is XORed: 0x7B ^ 0x4F ^ 0x4B is 0x7F, written as two upper-case hex digits.
    EXPECT_EQ(frame::PARITY_XORB("{OK7F}"), QStringLiteral("7F"));
    EXPECT_EQ(frame::PARITY_XORB("{00}"), QStringLiteral("7B")); // empty payload: "{" alone
    // Padded to two digits: "{" ^ "x" = 0x7B ^ 0x78 = 0x03.
    EXPECT_EQ(frame::PARITY_XORB("{x03}"), QStringLiteral("03"));
}

TEST(Keys, AdapterFirmwareSharesTheProgramsTables)
{
    const LinkKeys program = LinkKeys::standard();
    const sim::FirmwareKeys firmware;
    // std::equal walks the program's table and reads the firmware's from its start, so the
    // firmware tables must be at least as long.
    EXPECT_TRUE(std::equal(program.request.begin(), program.request.end(), firmware.request.begin()));
    EXPECT_TRUE(std::equal(program.reply.begin(), program.reply.end(), firmware.reply.begin()));
}

TEST(Keys, EveryDrawnRequestKeyIndexesTheReplyTableAndEveryReplyKeyIsADigit)
{
    const LinkKeys k = LinkKeys::standard();
    // Each drawn request key must index inside the reply table, and each reply key must fit in one
    // decimal digit.
    for (int i = 0; i < LinkKeys::drawnRequestKeys; ++i)
        EXPECT_LT(k.request[i], k.reply.size());
    for (auto d : k.reply)
        EXPECT_LE(d, 9);
}

namespace {

QByteArray scramble(const QByteArray &plain, int d)
{
    QByteArray out(plain.size(), 0);
    for (int j = 0; j < plain.size(); ++j)
        out[j] = static_cast<char>(static_cast<unsigned char>(plain[j]) - d - j);
    return out;
}

} // namespace

TEST(ReplyDecoder, RecognisesTheReplyKeyFromTheFirstByteAndRunsItAcrossChunks)
{
    const QByteArray wire = scramble("{OK7F}", 6);
    // Built expecting key 2, yet the frame is scrambled with 6. Decoding works only because the
    // key is read from the first byte.
    ReplyDecoder decoder(/*expected*/ 2);
    EXPECT_EQ(decoder.feed(wire.left(2)), ReplyDecoder::State::Pending);
    EXPECT_EQ(decoder.feed(wire.mid(2, 1)), ReplyDecoder::State::Pending);
    // The state stays Pending until the closing mark arrives in the last chunk.
    EXPECT_EQ(decoder.feed(wire.mid(3)), ReplyDecoder::State::Payload);
    EXPECT_EQ(decoder.payload(), QStringLiteral("OK"));
}

TEST(ReplyDecoder, EmptyPayloadIsAPayload)
{
    ReplyDecoder decoder(0);
    // "{7B}" has the check of "{" alone, so it decodes as an empty payload.
    EXPECT_EQ(decoder.feed(scramble("{7B}", 4)), ReplyDecoder::State::Payload);
    EXPECT_EQ(decoder.payload(), QString());
}

TEST(ReplyDecoder, FailureKinds)
{
    struct Case {
        QByteArray plain;
        ReplyDecoder::State state;
    };
    const Case cases[] = {
        {"{OK7E}", ReplyDecoder::State::BadCheck},
        {"{OK7f}", ReplyDecoder::State::BadCheck}, // right digits, lower case
        {"[OK5F}", ReplyDecoder::State::NoBrace},  // "[" ^ "O" ^ "K" = 0x5F
    };
    for (const auto &c : cases) {
        // The no-brace frame cannot reveal its key, so it must use the expected one.
        ReplyDecoder decoder(5);
        EXPECT_EQ(decoder.feed(scramble(c.plain, 5)), c.state) << c.plain.constData();
    }
}

TEST(ReplyDecoder, ByteThatOverflowsWithTheKeyIsInvalid)
{
    ReplyDecoder decoder(0);
    // Key 3 is learned from the start mark at position 0. The next byte, 0xFE, plus 3 plus
    // position 1 is 0x102, which is past a byte.
    decoder.feed(scramble("{", 3)); // key 3 recognised
    EXPECT_EQ(decoder.feed(QByteArray(1, char(0xFE))), ReplyDecoder::State::Invalid);
}
