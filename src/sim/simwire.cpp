/*
 * Handles the simulated adapter firmware's framing. It pulls scrambled requests out of a receive
 * buffer, computes the two-digit reply check and scrambles outgoing reply frames byte by byte.
 */
#include "sim/simwire.h"

namespace rx::sim {

std::optional<RequestReader::Request> RequestReader::feed(QByteArray &pending)
{
    // Drop bytes that cannot start a frame: the start mark is '}' + key, key 0-9.
    while (!pending.isEmpty()) {
        const int key = static_cast<unsigned char>(pending[0]) - '}';
        if (key >= 0 && key <= 9)
            break;
        pending.remove(0, 1);
    }
    if (pending.isEmpty())
        return std::nullopt;
    const int key = static_cast<unsigned char>(pending[0]) - '}';
    QByteArray command;
    for (int i = 1; i < pending.size(); ++i) {
        // Byte i carries its plain value plus i plus the key, so the end mark is the byte equal to
        // 1 + i + key. With key 2, a byte 7 at index 4 gives 7 − 4 − 2 = 1 and ends the frame.
        const int plain = static_cast<unsigned char>(pending[i]) - i - key;
        if (plain == 1) {
            pending.remove(0, i + 1);
            return Request{command, key};
        }
        command.append(static_cast<char>(plain & 0xFF));
    }
    // An unfinished frame stays in pending for the next call; only the junk before its start byte
    // has been dropped.
    return std::nullopt;
}

QByteArray replyCheck(const QByteArray &frameHead)
{
    unsigned x = 0;
    for (char c : frameHead)
        x ^= static_cast<unsigned char>(c);
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.append(digits[(x >> 4) & 0xF]);
    out.append(digits[x & 0xF]);
    return out;
}

QByteArray scrambleReply(const QByteArray &plainFrame, int key)
{
    QByteArray out(plainFrame.size(), 0);
    for (int j = 0; j < plainFrame.size(); ++j)
        out[j] = static_cast<char>((static_cast<unsigned char>(plainFrame[j]) - key - j) & 0xFF);
    return out;
}

} // namespace rx::sim
