// Program RX-40M: the calibration tool with the RX-40M board window.
#include "app/programentry.h"

int main(int argc, char *argv[])
{
    return rx::app::runProgram(rx::ProgramProfile::rx40m(), argc, argv);
}
