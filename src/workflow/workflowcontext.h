#pragma once

#include "view/operatorview.h"

#include <QtGlobal>

namespace rx {
class AdapterLink;
class Prompt;
struct ProgramProfile;
namespace chip {
class OwiAccess;
}
} // namespace rx

namespace rx::workflow {

// Program-wide numbers the workflow reads and sets; the window owns them.
struct SharedNumbers {
    double &DAC_HI_OUT; // reading at the high point of the last DAC calibration, 0 before
    qint32 &PADC_NOW;   // latest pressure conversion result
};

// What every workflow step works with.
struct WorkflowContext {
    AdapterLink &link;
    chip::OwiAccess &owi;
    OperatorView &view;
    Prompt &prompt;
    SharedNumbers numbers;
};

} // namespace rx::workflow
