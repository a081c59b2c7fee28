#pragma once

#include "common/statussink.h"
#include "view/memoryoperatorview.h"

#include <cstdio>

namespace rxcal {

// The operator view of the command line: the window's controls as plain
// data, status texts to the status sink (standard error), messages as lines
// on standard error.
class ConsoleView final : public rx::MemoryOperatorView {
public:
    // The main window's controls unless another window's are named.
    explicit ConsoleView(rx::StatusSink &status,
                         const rx::control::Catalogue &names = rx::control::mainWindowCatalogue())
        : MemoryOperatorView(names), status_(status)
    {
    }

    void showStatus(const QString &text) override
    {
        MemoryOperatorView::showStatus(text);
        status_.showStatus(text);
    }
    void showMessage(const QString &text) override
    {
        MemoryOperatorView::showMessage(text);
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }

private:
    rx::StatusSink &status_;
};

} // namespace rxcal
