/*
 * Covers its owner with a progress overlay and keeps one status line up to date. Display creates
 * the single instance, which the static functions reach through a file-local pointer, and Done
 * removes it. TaskStarted, TaskFinished and LayerLoaded each change the recorded progress and then
 * call RefreshStatus, which builds the whole line anew from it.
 */
#include "uFrameInitialize.h"

#include "uDM_Language.h"
#include "uFormat.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TFrameInitialize* FrameInitialize = nullptr;
}

// TaskStarted and TaskFinished both skip types outside this set; utTasks and utAreaCatalog, for
// example, are never named in the status line.
const TUpdateTypes TFrameInitialize::cShownTasks{
    TUpdateType::utNews, TUpdateType::utTips, TUpdateType::utDataset,  TUpdateType::utApplication,
    TUpdateType::utNtM,  TUpdateType::utTSD,  TUpdateType::utNautiloft};

TFrameInitialize::TFrameInitialize(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("FrameInitialize"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(InlineText(QStringLiteral("Welkom bij de Quillmeres App!")), this);
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblBody = new QLabel(InlineText(QStringLiteral("De app wordt voorbereid. Een momentje graag...")), this);
    aniIndicator = new QProgressBar(this);
    aniIndicator->setRange(0, 0);
    aniIndicator->setTextVisible(false);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    for (QLabel* label : {lblTitle, lblBody, lblStatus})
        label->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(lblTitle);
    layout->addWidget(lblBody);
    layout->addWidget(aniIndicator);
    layout->addWidget(lblStatus);
    layout->addStretch(1);
    timerSlowHint = new QTimer(this);
    timerSlowHint->setSingleShot(true);
    timerSlowHint->setInterval(15000);
    // After 15 seconds the flag is set and stays set as long as this overlay exists, so later task
    // lists carry the hint as well.
    connect(timerSlowHint, &QTimer::timeout, this, [this] {
        fShowSlowHint = true;
        RefreshStatus();
    });
    timerSlowHint->start();
}

// The overlay goes with its owner too (a window closed during a run): the class functions then
// find none.
TFrameInitialize::~TFrameInitialize() {
    if (FrameInitialize == this)
        FrameInitialize = nullptr;
}

TFrameInitialize* TFrameInitialize::Instance() {
    return FrameInitialize;
}

void TFrameInitialize::Display(QWidget* aOwner) {
    // A second call leaves the present overlay with its owner and its progress; without an owner
    // nothing is made.
    if (FrameInitialize || !aOwner)
        return;
    FrameInitialize = new TFrameInitialize(aOwner);
    // This code puts the overlay in no layout of the owner, so its geometry is set by hand to the
    // owner's full area. raise() then places it above the owner's other children.
    FrameInitialize->setGeometry(aOwner->rect());
    FrameInitialize->lblStatus->clear();
    FrameInitialize->show();
    FrameInitialize->raise();
}

void TFrameInitialize::Done() {
    // Deleting a null pointer does nothing, so this may be called when there is no overlay.
    delete FrameInitialize;
    FrameInitialize = nullptr;
}

// The result tells the caller whether an overlay was there to take the message.
bool TFrameInitialize::UpdateMsg() {
    if (!FrameInitialize)
        return false;
    FrameInitialize->lblBody->setText(
        InlineText(QStringLiteral("De app is nog even bezig met de voorbereidingen. Een momentje graag...")));
    return true;
}

void TFrameInitialize::TaskStarted(TUpdateType aType) {
    if (!FrameInitialize || !cShownTasks.Contains(aType))
        return;
    // The running types form a set: a type started twice is listed once, and one finish removes
    // it.
    FrameInitialize->fRunningTasks.Include(aType);
    FrameInitialize->RefreshStatus();
}

void TFrameInitialize::TaskFinished(TUpdateType aType) {
    if (!FrameInitialize || !cShownTasks.Contains(aType))
        return;
    FrameInitialize->fRunningTasks.Exclude(aType);
    FrameInitialize->RefreshStatus();
}

void TFrameInitialize::LayerLoaded(std::uint32_t aIndex, std::int32_t aCount) {
    if (!FrameInitialize)
        return;
    // Once a count above zero has come in, the status line shows chart loading instead of tasks,
    // until a later call brings a count of zero or less.
    FrameInitialize->fLayerIndex = aIndex;
    FrameInitialize->fLayerCount = aCount;
    FrameInitialize->RefreshStatus();
}

void TFrameInitialize::RefreshStatus() {
    // Chart loading goes before the task list: index 3 with count 12 gives "(3 van 12)", even
    // while updates are still recorded as running.
    if (fLayerCount > 0) {
        lblStatus->setText(Format(InlineText(QStringLiteral("Kaartgegevens laden (%d van %d)")),
                                  {qlonglong(fLayerIndex), qlonglong(fLayerCount)}));
        return;
    }
    QStringList names;
    // Names appear in the order of the enumeration, not in the order of starting. A type with a
    // value beyond utFiles would not be listed.
    for (int t = int(TUpdateType::utNone); t <= int(TUpdateType::utFiles); ++t)
        if (fRunningTasks.Contains(TUpdateType(t)))
            names << TUpdateTypeHelper::Displayname(TUpdateType(t));
    if (names.isEmpty()) {
        lblStatus->clear();
        return;
    }
    QString text =
        Format(InlineText(QStringLiteral("Nog bezig met: %s")), {names.join(QStringLiteral(", "))});
    // The hint is a second line under the task names; with no task running the method has already
    // returned with an empty line.
    if (fShowSlowHint)
        text += u'\n' +
                InlineText(QStringLiteral("Bij een trage internetverbinding kan dit enkele minuten duren."));
    lblStatus->setText(text);
}
