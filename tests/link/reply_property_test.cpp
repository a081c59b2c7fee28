/*
 * Property tests of reply decoding on random input from fixed seeds. The first test scrambles
 * valid frames with adapterBytes, splits them at random and feeds the chunks to ReplyDecoder. The
 * second scripts six random replies on a ScriptedDevice. It then checks that
 * AdapterLink::Comm_Send returns within a time bound on the virtual clock and leaves the link
 * idle.
 */
#include "link/adapterlink.h"
#include "link/replydecoder.h"
#include "linkfixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace rx;
using namespace rx::test;

namespace {

// Each chunk is between 1 byte and the remaining length, so the chunks join back into the input;
// an empty input gives no chunks.
std::vector<QByteArray> randomSplit(const QByteArray &bytes, std::mt19937 &rng)
{
    std::vector<QByteArray> chunks;
    for (int at = 0; at < bytes.size();) {
        const int len = std::uniform_int_distribution<int>(1, std::max<int>(1, int(bytes.size()) - at))(rng);
        chunks.push_back(bytes.mid(at, len));
        at += len;
    }
    return chunks;
}

QByteArray randomPayload(std::mt19937 &rng)
{
    QByteArray p;
    // 0 to 30 printable ASCII bytes, so an empty payload is covered too.
    const int n = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < n; ++i)
        p.append(char(std::uniform_int_distribution<int>(0x20, 0x7E)(rng)));
    return p;
}

} // namespace

TEST(ReplyProperty, AnyValidFrameSplitAnyWayDecodesToItsPayload)
{
    // A fixed seed makes every failing round reproducible.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 2000; ++round) {
        const QByteArray payload = randomPayload(rng);
        const int key = std::uniform_int_distribution<int>(0, 9)(rng);
        const QByteArray frame = replyFrame(payload);
        // The adapter subtracts key + position from every byte; frames that
        // would go below zero cannot be sent at all.
        bool sendable = true;
        for (int j = 0; j < frame.size(); ++j)
            sendable = sendable && static_cast<unsigned char>(frame[j]) >= key + j;
        if (!sendable)
            continue;
        const QByteArray wire = adapterBytes(frame, key);
        ReplyDecoder decoder(std::uniform_int_distribution<int>(0, 9)(rng));
        ReplyDecoder::State state = ReplyDecoder::State::Pending;
        for (const QByteArray &chunk : randomSplit(wire, rng))
            state = decoder.feed(chunk);
        // A payload byte may itself be "}", which ends the frame early with a bad check.
        if (payload.contains('}'))
            continue;
        ASSERT_EQ(state, ReplyDecoder::State::Payload) << payload.constData();
        ASSERT_EQ(decoder.payload(), QString::fromLatin1(payload));
    }
}

TEST(ReplyProperty, ArbitraryChunksNeverHangOrCrashTheExchange)
{
    std::mt19937 rng(7);
    const ProgramProfile profile = ProgramProfile::rx40m();
    for (int round = 0; round < 500; ++round) {
        VirtualClock clock;
        ScriptedDevice *device = nullptr;
        MapProvider ports;
        // The factory runs only when the link opens port 1, and that is when device gets its
        // pointer; openPort must succeed before device is used.
        ports.ports[1] = [&] {
            auto d = std::make_unique<ScriptedDevice>(clock);
            device = d.get();
            return std::unique_ptr<SerialDevice>(std::move(d));
        };
        NullStatusSink status;
        AdapterLink link(profile, ports, clock, status);
        link.setPortNumber(1);
        ASSERT_TRUE(link.openPort());
        for (int reply = 0; reply < 6; ++reply) {
            QByteArray noise;
            const int n = std::uniform_int_distribution<int>(0, 40)(rng);
            for (int i = 0; i < n; ++i)
                noise.append(char(std::uniform_int_distribution<int>(0, 255)(rng)));
            // One round in four replaces the noise with a real frame scrambled with key 3,
            // followed by up to two noise bytes.
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
                noise = adapterBytes(replyFrame(randomPayload(rng)), 3) + noise.left(2);
            // Each of the six scripts is served after one write, with its chunks 0 to 150 ms
            // apart.
            device->replyWith(randomSplit(noise, rng), std::uniform_int_distribution<int>(0, 150)(rng));
        }
        const qint64 t0 = clock.nowMs();
        const QString result = link.Comm_Send(QStringLiteral("VER"), 300);
        // At most six sends, each bounded by the pause plus the delay.
        ASSERT_LE(clock.nowMs() - t0, 6 * (20 + 301));
        ASSERT_FALSE(link.isBusy());
        (void)result; // any text is a valid outcome: payload, empty or "Err"
    }
}
