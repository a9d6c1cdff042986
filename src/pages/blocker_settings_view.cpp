#include "pages/blocker_settings_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/style_action_button.h"

#include "engine/tracker.h"
#include "platform/file_manager.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace plomvex {

namespace {
constexpr int kSpacing = 12;
constexpr int kTitlePointSize = 18;
const QColor kMutedText = QColor::fromRgbF(0.74f, 0.70f, 0.65f);
const QColor kWarmAccent = QColor::fromRgbF(1.0f, 0.54f, 0.34f);
constexpr std::array kCategoryFlags {FocusBlockerFlag::adult, FocusBlockerFlag::youtube,
                                     FocusBlockerFlag::tiktok, FocusBlockerFlag::social};

QLabel* plainLabel(QWidget* parent, const QColor* color = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}
} // namespace

FocusBlockerView::FocusBlockerView(Tracker& tracker, FileManager& fileManager,
                                   NativeHostLocations locations, QWidget* parent)
    : QWidget(parent), tracker_(tracker), fileManager_(fileManager), locations_(std::move(locations))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->setAlignment(Qt::AlignTop);

    title_ = plainLabel(this);
    QFont titleFont = title_->font();
    titleFont.setPointSize(kTitlePointSize);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    layout->addWidget(title_);

    master_ = new QCheckBox(this);
    connect(master_, &QCheckBox::clicked, this, [this](bool on) {
        writeFlag(tracker_.data().focusBlocker, FocusBlockerFlag::enabled, on, store());
        refresh();
    });
    layout->addWidget(master_);

    details_ = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(details_);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(kSpacing);
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        categories_[i] = new QCheckBox(details_);
        const FocusBlockerFlag flag = kCategoryFlags[i];
        connect(categories_[i], &QCheckBox::clicked, this, [this, flag](bool on) {
            writeFlag(tracker_.data().focusBlocker, flag, on, store());
            refresh();
        });
        detailsLayout->addWidget(categories_[i]);
    }
    domainsTitle_ = plainLabel(details_);
    detailsLayout->addWidget(domainsTitle_);
    domains_ = new QLineEdit(details_);
    connect(domains_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.domains = text; });
    connect(domains_, &QLineEdit::returnPressed, this, &FocusBlockerView::saveDomains);
    detailsLayout->addWidget(domains_);
    saveDomains_ = new ActionButton(QString(), false, details_);
    connect(saveDomains_, &QPushButton::clicked, this, &FocusBlockerView::saveDomains);
    detailsLayout->addWidget(saveDomains_, 0, Qt::AlignLeft);
    sessionCaption_ = plainLabel(details_, &kMutedText);
    detailsLayout->addWidget(sessionCaption_);
    layout->addWidget(details_);

    layout->addWidget(makeHairline(this));

    requirement_ = plainLabel(this, &kMutedText);
    layout->addWidget(requirement_);
    setUp_ = new ActionButton(QString(), false, this);
    connect(setUp_, &QPushButton::clicked, this, &FocusBlockerView::setUpBrowserExtension);
    layout->addWidget(setUp_, 0, Qt::AlignLeft);
    setupStatus_ = plainLabel(this, &kMutedText);
    setupStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(setupStatus_);
    layout->addWidget(makeFolderPathRow(QDir::toNativeSeparators(locations_.extensionFolder), this));
    leaseError_ = plainLabel(this, &kWarmAccent);
    layout->addWidget(leaseError_);

    connect(&tracker_, &Tracker::dataChanged, this, &FocusBlockerView::refresh);
    connect(&tracker_, &Tracker::focusBlockerErrorChanged, this, &FocusBlockerView::refresh);
    refresh();
}

StoreFocusBlocker FocusBlockerView::store()
{
    return [this](const FocusBlockerPreferences& preferences) {
        return tracker_.updateFocusBlocker(preferences);
    };
}

void FocusBlockerView::showEvent(QShowEvent* event)
{
    showStoredDomains(state_, tracker_.data().focusBlocker);
    refresh();
    QWidget::showEvent(event);
}

void FocusBlockerView::saveDomains()
{
    state_.domains = domains_->text();
    plomvex::saveDomains(state_, tracker_.data().focusBlocker, store());
    refresh();
}

void FocusBlockerView::setUpBrowserExtension()
{
    const bool installed = installBrowserExtension(state_, locations_);
    refresh();
    if (!installed)
        return;
    fileManager_.revealFolder(locations_.extensionFolder, [self = QPointer<FocusBlockerView>(this)](bool opened) {
        if (!self)
            return;
        extensionFolderShown(self->state_, opened);
        self->refresh();
    });
}

void FocusBlockerView::refresh()
{
    const auto content = focusBlockerViewContent(tracker_.data().focusBlocker,
                                                 tracker_.data().active.has_value(), state_,
                                                 tracker_.focusBlockerError());
    title_->setText(content.title);
    master_->setText(content.master.title);
    master_->setChecked(content.master.on);
    details_->setVisible(content.showsDetails);
    for (std::size_t i = 0; i < categories_.size() && i < content.categories.size(); ++i) {
        categories_[i]->setText(content.categories[i].title);
        categories_[i]->setChecked(content.categories[i].on);
    }
    domainsTitle_->setText(content.domainsTitle);
    domains_->setPlaceholderText(content.domainsPlaceholder);
    if (domains_->text() != state_.domains)
        domains_->setText(state_.domains);
    saveDomains_->setText(content.saveDomainsTitle);
    sessionCaption_->setText(content.sessionCaption);
    requirement_->setText(content.requirementCaption);
    setUp_->setText(content.setUpTitle);
    setupStatus_->setText(content.setupStatus);
    setupStatus_->setVisible(!content.setupStatus.isEmpty());
    leaseError_->setText(content.leaseError.value_or(QString()));
    leaseError_->setVisible(content.leaseError.has_value());
}

} // namespace plomvex
