/*
 * Sleeps are timed on the inner clock. They count as pauses only when no reference wait is open
 * and the watched link is not in an exchange.
 */
#include "production/runtimebook.h"

#include "link/adapterlink.h"

namespace rx::production {

void RunTimeBook::sleepMs(int ms)
{
    const qint64 before = inner_.nowMs();
    inner_.sleepMs(ms);
    if (referenceDepth_ == 0 && !(link_ && link_->isBusy()))
        pausesMs_ += inner_.nowMs() - before;
}

RunTimeBook::ReferenceWait::ReferenceWait(RunTimeBook *book) : book_(book)
{
    // Only the outermost bracket takes the start time and adds the elapsed span at its end, so
    // nested waits count once.
    if (book_ && book_->referenceDepth_++ == 0)
        startMs_ = book_->nowMs();
}

RunTimeBook::ReferenceWait::~ReferenceWait()
{
    if (book_ && --book_->referenceDepth_ == 0)
        book_->referencesMs_ += book_->nowMs() - startMs_;
}

} // namespace rx::production
