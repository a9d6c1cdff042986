#include <QApplication>
#include <QImageReader>

#include "platform/guarded_image_reader.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // As the program sets it at start-up (the setter is in the platform library, which not
    // every test program links).
    QImageReader::setAllocationLimit(plomvex::kImageAllocationLimitMB);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
