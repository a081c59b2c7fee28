#pragma once

#include "boardwindow/adapterwatch.h"
#include "boardwindow/boardsession.h"
#include "rx9k/rx9kacquisition.h"
#include "rx9k/rx9koutput.h"
#include "rx9k/rx9ktable.h"
#include "rx9k/rx9ktransfer.h"

namespace rx::rx9k {

using boardwindow::SharedDacNumbers;

// Everything the RX-9K board window does, without the window: the window
// and the command line drive the same operations on their own view.
class Rx9kOperations {
public:
    explicit Rx9kOperations(const BoardSession &session)
        : session_(session), table_(session_.view), acquisition_(session_, table_),
          transfer_(session_, table_, acquisition_), output_(session_, table_), adapter_(session_)
    {
    }
    Rx9kOperations(const Rx9kOperations &) = delete;
    Rx9kOperations &operator=(const Rx9kOperations &) = delete;

    // The window's load: lists, the initial states, the adapter check (not a
    // search) and the ammeter read-out running.
    void load();

    BoardSession &session() { return session_; }
    Rx9kTable &table() { return table_; }
    Rx9kAcquisition &acquisition() { return acquisition_; }
    Rx9kTransfer &transfer() { return transfer_; }
    Rx9kOutput &output() { return output_; }
    boardwindow::AdapterWatch &adapter() { return adapter_; }

private:
    BoardSession session_;
    Rx9kTable table_;
    Rx9kAcquisition acquisition_;
    Rx9kTransfer transfer_;
    Rx9kOutput output_;
    boardwindow::AdapterWatch adapter_;
};

} // namespace rx::rx9k
