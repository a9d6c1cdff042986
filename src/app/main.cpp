#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PLOMVEX"));
    QApplication::setQuitOnLastWindowClosed(false);
    return 0;
}
