// The main of every test program: a control name that names no control fails
// the test that used it instead of passing unnoticed.
#include "view/controlnames.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    rx::control::setUnknownControlHandler([](const QString &name, const char *what) {
        ADD_FAILURE() << "no control named \"" << name.toStdString() << "\" (" << what << ")";
    });
    return RUN_ALL_TESTS();
}
