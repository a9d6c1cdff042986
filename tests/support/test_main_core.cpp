#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/linux/reader/sandboxed_picture_reader.h"
#include "platform/pictures/picture_handover.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Pictures go to the sandboxed reader, as in the program; a test may install another.
    plomvex::setProgramPictureReader(&plomvex::SandboxedPictureReader::kept());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
