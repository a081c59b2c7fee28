// Program RX-40M: the calibration tool with the RX-40M board window.
#include "programentry.h"

int main(int argc, char *argv[])
{
    return rx::desktop::runProgram(rx::ProgramProfile::rx40m(), argc, argv);
}
