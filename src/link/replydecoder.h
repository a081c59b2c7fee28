#pragma once

#include <QByteArray>
#include <QString>

namespace rx {

// Unscrambles a reply as its chunks arrive. The reply key is recognised from
// the first byte that can be a "{" and then runs on across chunks.
class ReplyDecoder {
public:
    enum class State {
        Pending,  // no closing "}" yet
        Payload,  // frame complete and checked
        BadCheck, // check digits do not match
        NoBrace,  // check right but the frame does not start with "{"
        Invalid,  // a byte left the 8-bit range or the frame is too short to check
    };

    explicit ReplyDecoder(int expectedKey) : key_(expectedKey) {}

    State feed(const QByteArray &chunk);
    State state() const { return state_; }
    QString payload() const { return payload_; }
    const QByteArray &received() const { return text_; }

private:
    State check();

    int key_;
    bool startRecognised_ = false;
    QByteArray text_;
    QString payload_;
    State state_ = State::Pending;
};

} // namespace rx
