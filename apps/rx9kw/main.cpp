// Program RX-9KW: the calibration tool with the RX-9K board window.
#include "app/programentry.h"

int main(int argc, char *argv[])
{
    return rx::app::runProgram(rx::ProgramProfile::rx9kw(), argc, argv);
}
