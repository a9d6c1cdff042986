#include "pages/desktop_link_view.h"
#include "model/linux_wording.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "link/desktop_link.h"
#include "pages/desktop_link_content.h"
#include "platform/secret_clipboard.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plomvex {

namespace {
constexpr int kSpacing = 11;
constexpr int kTitlePointSize = 18;
constexpr int kCodePointSize = 12;
constexpr int kCaptionPixels = 12;
constexpr int kSymbolSize = 16;
const QColor kMutedText = QColor::fromRgbF(0.74f, 0.70f, 0.65f);
const QColor kWarmAccent = QColor::fromRgbF(1.0f, 0.54f, 0.34f);

QLabel* caption(const QString& text, const QColor& color, QWidget* parent)
{
    QLabel* label = makeTextLabel(text, kCaptionPixels, QFont::Normal, color, parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

LinkStatus::LinkStatus(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    idle_ = new SymbolLabel(QStringLiteral("link.circle"), kSymbolSize, kMutedText, this);
    live_ = new SymbolLabel(QStringLiteral("link.circle.fill"), kSymbolSize, kWarmAccent, this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(idle_);
    row->addWidget(live_);
    row->addWidget(text_, 1);
}

void LinkStatus::setState(const QString& status, bool connected)
{
    idle_->setVisible(!connected);
    live_->setVisible(connected);
    text_->setText(status);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, connected ? kWarmAccent : kMutedText);
    text_->setPalette(palette);
}

DesktopLinkView::DesktopLinkView(DesktopLink& bridge, SecretClipboard& clipboard, QWidget* parent)
    : QWidget(parent), bridge_(bridge), clipboard_(clipboard)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel* title = makeTextLabel(QStringLiteral("Live clock link"), kTitlePointSize, QFont::DemiBold, Palette::text(), this);
    layout->addWidget(title);

    status_ = new LinkStatus(this);
    layout->addWidget(status_);
    layout->addWidget(caption(shown(wording::kLinkExplanation),
                              kMutedText, this));

    auto* buttons = new QHBoxLayout;
    create_ = new ActionButton(QStringLiteral("Create pairing code"), true, this);
    toggle_ = new ActionButton(QStringLiteral("Show pairing code"), false, this);
    unpair_ = new ActionButton(QStringLiteral("Unpair iPhone"), false, this);
    unlock_ = new ActionButton(QStringLiteral("Unlock"), false, this);
    buttons->addWidget(create_);
    buttons->addWidget(unlock_);
    buttons->addWidget(toggle_);
    buttons->addWidget(unpair_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The keyring answers later (it may first ask to unlock): the new code shows then.
    connect(create_, &QPushButton::clicked, this, [this] {
        bridge_.createPairing();
        refresh();
    });
    connect(&bridge_, &DesktopLink::pairingCreated, this, [this] {
        showCode_ = isVisible();
        refresh();
    });
    connect(unlock_, &QPushButton::clicked, this, [this] {
        bridge_.unlock();
        refresh();
    });
    connect(toggle_, &QPushButton::clicked, this, [this] {
        showCode_ = !showCode_;
        refresh();
    });
    connect(unpair_, &QPushButton::clicked, this, [this] {
        bridge_.unpair();
        showCode_ = false;
        refresh();
    });

    codeRow_ = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(codeRow_);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    code_ = new QLabel(codeRow_);
    code_->setTextFormat(Qt::PlainText);
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(kCodePointSize);
    code_->setFont(mono);
    auto* copy = new ActionButton(QStringLiteral("Copy"), false, codeRow_);
    connect(copy, &QPushButton::clicked, this, [this] {
        const DesktopLinkContent content = desktopLinkContent(bridge_, showCode_);
        if (content.codeText)
            clipboard_.copySecret(*content.codeText);
    });
    codeLayout->addWidget(code_);
    codeLayout->addWidget(copy);
    codeLayout->addStretch(1);
    layout->addWidget(codeRow_);
    pasteHint_ = caption(QStringLiteral("Paste this private code into PLOMVEX on your iPhone."), kMutedText, this);
    layout->addWidget(pasteHint_);
    directAddress_ = caption(QString(), kMutedText, this);
    directAddress_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(directAddress_);
    note_ = caption(QString(), kWarmAccent, this);
    layout->addWidget(note_);

    connect(&bridge_, &DesktopLink::pairingChanged, this, &DesktopLinkView::refresh);
    connect(&bridge_.link(), &CompanionLink::statusChanged, this, &DesktopLinkView::refresh);
    refresh();
}

void DesktopLinkView::showEvent(QShowEvent* event)
{
    // Networks come and go: the address a phone may be given is read again.
    bridge_.link().refreshAddresses();
    refresh();
    QWidget::showEvent(event);
}

void DesktopLinkView::hideEvent(QHideEvent* event)
{
    // The code is hidden again whenever the view leaves the screen.
    showCode_ = false;
    refresh();
    QWidget::hideEvent(event);
}

void DesktopLinkView::refresh()
{
    const DesktopLinkContent content = desktopLinkContent(bridge_, showCode_);
    status_->setState(content.status, content.connected);
    create_->setVisible(content.offersCreate);
    unlock_->setVisible(content.offersUnlock);
    // While the keyring has yet to answer (its prompt may be open) nothing else is asked of it.
    create_->setEnabled(content.actionsEnabled);
    unlock_->setEnabled(content.actionsEnabled);
    unpair_->setEnabled(content.actionsEnabled);
    // Only a pairing that was read can be shown or removed; one the keyring keeps locked
    // offers neither, nor a new code over it.
    const bool paired = !content.toggleTitle.isEmpty();
    toggle_->setVisible(paired);
    unpair_->setVisible(paired);
    toggle_->setText(content.toggleTitle);
    codeRow_->setVisible(content.codeText.has_value());
    pasteHint_->setVisible(content.codeText.has_value());
    // The label holds the code only while it is shown.
    code_->setText(content.codeText.value_or(QString()));
    directAddress_->setVisible(content.directAddress.has_value());
    directAddress_->setText(content.directAddress.value_or(QString()));
    note_->setVisible(content.note.has_value());
    note_->setText(content.note.value_or(QString()));
}

} // namespace plomvex
