#include "ui/copied_feedback.h"

#include <QPushButton>

namespace plomvex {

CopiedFeedback::CopiedFeedback(QPushButton* button, QString title, DelayedCalls* calls)
    : QObject(button), button_(button), title_(std::move(title)), calls_(calls ? *calls : own_)
{
    show(title_);
}

CopiedFeedback::~CopiedFeedback()
{
    if (pending_)
        calls_.cancel(*pending_);
}

void CopiedFeedback::copied()
{
    if (pending_)
        calls_.cancel(*pending_);
    pending_ = calls_.schedule(kCopiedShownSeconds, [this] {
        pending_.reset();
        show(title_);
    });
    show(QStringLiteral("Copied"));
}

void CopiedFeedback::reset()
{
    if (pending_) {
        calls_.cancel(*pending_);
        pending_.reset();
    }
    show(title_);
}

void CopiedFeedback::show(const QString& text)
{
    if (button_->text() == text)
        return;
    button_->setText(text);
    button_->updateGeometry();
}

} // namespace plomvex
