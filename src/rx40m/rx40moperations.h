#pragma once

#include "boardwindow/adapterwatch.h"
#include "boardwindow/boardsession.h"
#include "rx40m/acquisition.h"
#include "rx40m/datatable.h"
#include "rx40m/outputcalibration.h"
#include "rx40m/tabletransfer.h"

namespace rx::rx40m {

using boardwindow::BoardSession;
using boardwindow::SharedDacNumbers;

// Everything the RX-40M board window does, without the window: the window
// and the command line drive the same operations on their own view.
class Rx40mOperations {
public:
    explicit Rx40mOperations(const BoardSession &session)
        : session_(session), table_(session_.view), acquisition_(session_, table_),
          transfer_(session_, table_, acquisition_), output_(session_, table_, acquisition_), adapter_(session_)
    {
    }
    Rx40mOperations(const Rx40mOperations &) = delete;
    Rx40mOperations &operator=(const Rx40mOperations &) = delete;

    // The window's load: lists, the initial states, the adapter search and
    // the ammeter read-out running.
    void load();

    BoardSession &session() { return session_; }
    DataTable &table() { return table_; }
    Acquisition &acquisition() { return acquisition_; }
    TableTransfer &transfer() { return transfer_; }
    OutputCalibration &output() { return output_; }
    boardwindow::AdapterWatch &adapter() { return adapter_; }

private:
    BoardSession session_;
    DataTable table_;
    Acquisition acquisition_;
    TableTransfer transfer_;
    OutputCalibration output_;
    boardwindow::AdapterWatch adapter_;
};

} // namespace rx::rx40m
