#include "program_fixture.h"

#include <QCoreApplication>

#include <iostream>

// Last: it brings in Xlib, whose macros would clash with names above.
#include "display_text.h"

namespace plomvex {

void saveDisplayAtFailure()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const QRect whole(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    // Beside the test's own folder, which goes with the test.
    const QString path = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("plomvex-%1.%2-%3.png")
                                           .arg(QString::fromLatin1(test->test_suite_name()),
                                                QString::fromLatin1(test->name()))
                                           .arg(QCoreApplication::applicationPid()));
    if (test::grabDisplay(whole).save(path))
        std::cerr << "The display when the test failed: " << path.toStdString() << std::endl;
}

} // namespace plomvex
