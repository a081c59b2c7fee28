/*
 * Decodes a reply as its chunks arrive: each byte gets the current key added and the key rises by
 * one per byte. A frame ending in "}" is then checked.
 */
#include "link/replydecoder.h"

#include "link/frame.h"

namespace rx {

ReplyDecoder::State ReplyDecoder::feed(const QByteArray &chunk)
{
    if (state_ != State::Pending || chunk.isEmpty())
        return state_;

    if (!startRecognised_) {
        const int first = static_cast<unsigned char>(chunk[0]);
        // While no start has been recognised, each chunk's first byte is tried with offsets 0-9,
        // so a first byte of 120 means key 3; without a match the expected key stays.
        for (int d = 0; d <= 9; ++d) {
            if (first + d == frame::replyStart) {
                key_ = d;
                startRecognised_ = true;
                break;
            }
        }
    }
    for (char byte : chunk) {
        const int plain = static_cast<unsigned char>(byte) + key_;
        if (plain > 255)
            return state_ = State::Invalid;
        text_.append(static_cast<char>(plain));
        ++key_;
    }
    if (!text_.endsWith(frame::replyEnd))
        return state_;
    return state_ = check();
}

ReplyDecoder::State ReplyDecoder::check()
{
    if (text_.size() < 3)
        return State::Invalid;
    const QByteArray digits = text_.mid(text_.size() - 3, 2);
    if (QString::fromLatin1(digits) != frame::PARITY_XORB(text_))
        return State::BadCheck;
    if (!text_.startsWith(frame::replyStart))
        return State::NoBrace;
    // The payload drops the "{", the two check digits and the "}".
    payload_ = QString::fromLatin1(text_.mid(1, text_.size() - 4));
    return State::Payload;
}

} // namespace rx
