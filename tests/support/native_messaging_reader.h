#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

#include <cstdint>
#include <cstring>
#include <optional>

namespace plomvex::test {

// Reads the native-messaging frames a host program writes to its standard output, as a
// browser does: a four-byte length in the machine's byte order, then the body.
class NativeMessagingReader {
public:
    explicit NativeMessagingReader(QProcess& host) : host_(host) {}

    // The next whole frame (header and body), or nothing when none arrives in time.
    std::optional<QByteArray> nextFrame(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (buffer_.size() >= 4) {
                std::uint32_t length = 0;
                std::memcpy(&length, buffer_.constData(), 4);
                if (buffer_.size() >= qsizetype(4 + length)) {
                    QByteArray frame = buffer_.left(4 + length);
                    buffer_.remove(0, 4 + length);
                    return frame;
                }
            }
            if (deadline.hasExpired() || !host_.waitForReadyRead(int(deadline.remainingTime())))
                return std::nullopt;
            buffer_.append(host_.readAllStandardOutput());
        }
    }

    std::optional<QByteArray> nextBody(int timeoutMs)
    {
        auto frame = nextFrame(timeoutMs);
        return frame ? std::optional(frame->mid(4)) : std::nullopt;
    }

private:
    QProcess& host_;
    QByteArray buffer_;
};

} // namespace plomvex::test
