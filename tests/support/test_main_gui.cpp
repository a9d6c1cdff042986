#include <QApplication>
#include <QDeadlineTimer>
#include <QImageReader>

#include "platform/linux/reader/sandboxed_picture_reader.h"
#include "platform/pictures/picture_handover.h"
#include "platform/threads/owned_pool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// As long as the program's own quit gives its work, and more: a loaded test machine.
constexpr int kWorkStopMs = 10 * 1000;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // As the program sets it at start-up (the setter is in the platform library, which not
    // every test program links).
    QImageReader::setAllocationLimit(plomvex::kImageAllocationLimitMB);
    // Pictures go to the sandboxed reader, as in the program; a test may install another.
    plomvex::setProgramPictureReader(&plomvex::SandboxedPictureReader::kept());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The test program owns the work its tests left running (a wallpaper decode on the
    // program's pool) as the program does: it stops it before the statics that work may
    // use go with the exit. Work that does not stop in time ends with the process, as the
    // program's fast exit leaves it.
    if (!plomvex::stopAllWork(QDeadlineTimer(kWorkStopMs))) {
        std::fprintf(stderr, "work still running %d ms after the tests; ending without teardown\n", kWorkStopMs);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
    return result;
}
