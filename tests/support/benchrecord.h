#pragma once

#include "common/clock.h"
#include "sim/simadapter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace rx::testsupport {

// What an operation did on the bench, in order: every command the adapter
// received and every pause the operation made ("pause 100"), each with its
// time; and a filter through which a test can change the adapter's replies.
class BenchRecord {
public:
    struct Sent {
        qint64 atMs;
        QString command;
    };
    using ReplyFilter = std::function<QString(const QString &command, const QString &reply)>;

    // The clock to give the operations: their pauses join the record.
    class PauseClock final : public Clock {
    public:
        PauseClock(Clock &inner, std::vector<Sent> &record) : inner_(inner), record_(record) {}
        qint64 nowMs() const override { return inner_.nowMs(); }
        void sleepMs(int ms) override
        {
            record_.push_back({inner_.nowMs(), QStringLiteral("pause %1").arg(ms)});
            inner_.sleepMs(ms);
        }

    private:
        Clock &inner_;
        std::vector<Sent> &record_;
    };

    BenchRecord(sim::SimAdapter &adapter, Clock &clock) : pauses(clock, sent)
    {
        adapter.setReplyFilter([this, &clock](const QString &command, const QString &reply) {
            sent.push_back({clock.nowMs(), command});
            return filter ? filter(command, reply) : reply;
        });
    }

    QStringList commands() const
    {
        QStringList out;
        for (const Sent &s : sent)
            out << s.command;
        return out;
    }
    // The record in short: each command by its letter in `letters` (or as
    // it stands), each pause by its milliseconds, separated by blanks.
    QString shorthand(const std::map<QString, QString> &letters) const
    {
        QStringList out;
        for (const Sent &s : sent) {
            const auto letter = letters.find(s.command);
            if (letter != letters.end())
                out << letter->second;
            else if (s.command.startsWith(QLatin1String("pause ")))
                out << s.command.mid(6);
            else
                out << s.command;
        }
        return out.join(u' ');
    }
    // Replies the ammeter gives to the next "A_ADP" reads, in order; later reads answer truly.
    void ammeterReads(QStringList replies)
    {
        filter = [replies](const QString &command, const QString &reply) mutable {
            if (command == QLatin1String("A_ADP") && !replies.isEmpty())
                return replies.takeFirst();
            return reply;
        };
    }

    std::vector<Sent> sent;
    ReplyFilter filter;
    PauseClock pauses;
};

} // namespace rx::testsupport
