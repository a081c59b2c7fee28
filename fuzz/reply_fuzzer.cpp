// Feeds arbitrary chunk sequences to the reply decoder and to a whole
// exchange: never a crash or a hang; always a payload, an empty text or "Err".

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "link/replydecoder.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

// Input layout: byte 0 picks the expected key and profile; then records of
// [length, gap, bytes...] make the chunks the line delivers.
struct Chunks {
    std::deque<std::pair<int, QByteArray>> list;
    Chunks(const std::uint8_t *data, size_t size)
    {
        size_t i = 1;
        while (i + 2 <= size) {
            const size_t len = data[i] % 24;
            const int gap = data[i + 1];
            i += 2;
            const size_t take = std::min(len, size - i);
            list.push_back({gap, QByteArray(reinterpret_cast<const char *>(data + i), static_cast<qsizetype>(take))});
            i += take;
        }
    }
};

class FuzzDevice final : public rx::SerialDevice {
public:
    FuzzDevice(rx::VirtualClock &clock, Chunks chunks) : clock_(clock), chunks_(std::move(chunks)) {}
    QByteArray readAll() override
    {
        if (!ready_)
            return {};
        ready_ = false;
        QByteArray c = chunks_.list.front().second;
        chunks_.list.pop_front();
        return c;
    }
    bool write(const QByteArray &) override { return true; }
    bool waitForInput(int timeoutMs) override
    {
        if (chunks_.list.empty()) {
            clock_.sleepMs(timeoutMs);
            return false;
        }
        const int gap = chunks_.list.front().first;
        if (gap > timeoutMs) {
            chunks_.list.front().first -= timeoutMs;
            clock_.sleepMs(timeoutMs);
            return false;
        }
        clock_.sleepMs(gap);
        ready_ = true;
        return true;
    }

private:
    rx::VirtualClock &clock_;
    Chunks chunks_;
    bool ready_ = false;
};

class OneDevice final : public rx::SerialPortProvider {
public:
    explicit OneDevice(std::unique_ptr<rx::SerialDevice> d) : device_(std::move(d)) {}
    std::unique_ptr<rx::SerialDevice> open(int) override { return std::move(device_); }

private:
    std::unique_ptr<rx::SerialDevice> device_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Chunks chunks(data, size);

    rx::ReplyDecoder decoder(data[0] % 10);
    for (const auto &c : chunks.list)
        if (decoder.feed(c.second) != rx::ReplyDecoder::State::Pending)
            break;

    const rx::ProgramProfile profile = data[0] & 0x80 ? rx::ProgramProfile::rx9kw() : rx::ProgramProfile::rx40m();
    rx::VirtualClock clock;
    rx::NullStatusSink status;
    OneDevice ports(std::make_unique<FuzzDevice>(clock, chunks));
    rx::AdapterLink link(profile, ports, clock, status);
    link.setPortNumber(1);
    link.setKeyIndexSource([k = data[0]] { return (k >> 4) % 4; });
    const QString reply = link.Comm_Send(QStringLiteral("VER"), 200);
    // Six sends at most, each bounded by the pause and the delay.
    if (clock.nowMs() > 6 * (20 + 201) || link.isBusy())
        std::abort();
    (void)reply;
    return 0;
}
