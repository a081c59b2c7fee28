#pragma once

#include "common/clock.h"

namespace rx {
class AdapterLink;
}

namespace rx::production {

// Books where a run's time goes, as a clock the run and its link sleep on:
// the pauses the operations make themselves (sleeps outside adapter
// exchanges and outside waits for the pressure controller or the chamber),
// the adapter exchanges (wire time and reply waits), and the waits for the
// bench's references (reaching a point, settling, soaking). On virtual time
// the three add up to the wall time; on the wall clock the rest is the
// program's own overhead.
class RunTimeBook final : public Clock {
public:
    explicit RunTimeBook(Clock &inner) : inner_(inner) {}

    qint64 nowMs() const override { return inner_.nowMs(); }
    void sleepMs(int ms) override;

    // Sleeps while the link is in an exchange are the exchange's.
    void watch(const AdapterLink &link) { link_ = &link; }
    void addExchange(qint64 ms) { exchangesMs_ += ms; }

    // Brackets a wait for a reference; nested brackets count once.
    class ReferenceWait {
    public:
        explicit ReferenceWait(RunTimeBook *book);
        ~ReferenceWait();
        ReferenceWait(const ReferenceWait &) = delete;
        ReferenceWait &operator=(const ReferenceWait &) = delete;

    private:
        RunTimeBook *book_;
        qint64 startMs_ = 0;
    };

    qint64 pausesMs() const { return pausesMs_; }
    qint64 exchangesMs() const { return exchangesMs_; }
    qint64 referencesMs() const { return referencesMs_; }

private:
    Clock &inner_;
    const AdapterLink *link_ = nullptr;
    int referenceDepth_ = 0;
    qint64 pausesMs_ = 0, exchangesMs_ = 0, referencesMs_ = 0;
};

} // namespace rx::production
