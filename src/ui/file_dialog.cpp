#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QScreen>

#include <algorithm>

namespace plomvex {

namespace {

constexpr QSize kBrowsingSize {860, 560};
// Of the screen's work area, at most, so the buttons stay on a small screen.
constexpr double kScreenShare = 0.9;

} // namespace

QFileDialog* makeFileDialog(QWidget* parent, const QString& title)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QSize size = kBrowsingSize;
    if (const QScreen* screen = dialog->screen()) {
        const QSize room = screen->availableGeometry().size() * kScreenShare;
        size = size.boundedTo(room);
    }
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
    return dialog;
}

} // namespace plomvex
