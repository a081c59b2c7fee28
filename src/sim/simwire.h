#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace rx::sim {

// The adapter firmware's side of the link: unscrambles requests and
// scrambles replies. Kept apart from the program's link code on purpose, so
// a fault on one side is not mirrored on the other.
struct FirmwareKeys {
    std::array<std::uint8_t, 6> request{3, 7, 1, 5, 8, 2};
    std::array<std::uint8_t, 10> reply{4, 9, 2, 6, 0, 8, 3, 7, 1, 5};
};

// Collects request bytes and yields each complete command text.
class RequestReader {
public:
    struct Request {
        QByteArray command; // plain command text, frame removed
        int key;            // the request key read off the first byte
    };
    // Feeds received bytes; returns a request once its end mark arrived.
    std::optional<Request> feed(QByteArray &pending);
};

// Two upper-case hex digits: XOR of "{" and the payload.
QByteArray replyCheck(const QByteArray &frameHead);

// Builds the reply frame "{" + payload + check + "}" and scrambles it with
// reply key d: byte j is sent as plain - (d + j).
QByteArray scrambleReply(const QByteArray &plainFrame, int key);

} // namespace rx::sim
