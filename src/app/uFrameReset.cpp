/*
 * Builds the four pages in the constructor and lets the button clicks walk through them.
 * PerformReset has to run before the user starts, as it selects page 1, sets the warning and fills
 * in the current folder. The folder field and fMoveUserFiles carry the choice of page 2 to page 3,
 * where DoPerformReset ticks the steps, has the files moved and then calls OnPerformReset,
 * blocking the main thread meanwhile. News of the update comes back through UpdateProgress, whose
 * last utAll message leads to page 4. Stopping and finishing both end in Close, which tells the
 * owner once.
 */
#include "uFrameReset.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFMX.GraphicsUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

TFrameReset* FrameReset = nullptr;

namespace {

// Kept untranslated, as the step's text is built again from it for each progress message and once
// more at the end; the lookup happens at each use.
const QString cStep5 = QStringLiteral("Ophalen van de nieuwste gegevens");

// The parent owns the label. Word wrap lets the long Dutch sentences and their translations fit
// the narrow page; bold is for titles, which also grow to 1.4 times the normal size.
QLabel* Text(QWidget* aParent, const QString& aDutch, bool aBold = false) {
    auto* label = new QLabel(InlineText(aDutch), aParent);
    label->setWordWrap(true);
    if (aBold) {
        QFont font = label->font();
        font.setBold(true);
        font = ScaledFont(font, 1.4);
        label->setFont(font);
    }
    return label;
}

// The object name given here equals the name of the member that holds the button, so that a style
// sheet or findChild can reach it under the same name.
QPushButton* Button(QWidget* aParent, const QString& aName, const QString& aDutch) {
    auto* button = new QPushButton(InlineText(aDutch), aParent);
    button->setObjectName(aName);
    return button;
}

} // namespace

TFrameReset::TFrameReset(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("FrameReset"));
    FrameReset = this;
    // The picture is created before the page stack because a later sibling lies on top; the other
    // way round it would cover the pages.
    BkGndImage = new QLabel(this);
    BkGndImage->setObjectName(QStringLiteral("BkGndImage"));
    // The pixmap is stretched to the label, and resizeEvent keeps the label as large as the frame,
    // so the proportions of the picture are not kept.
    BkGndImage->setScaledContents(true);
    BkGndImage->setStyleSheet(QStringLiteral("background-color: %1;").arg(CssColor(TPalette::ResetBackdrop)));

    tcReset = new QStackedWidget(this);
    tcReset->setObjectName(QStringLiteral("tcReset"));
    tcReset->setAttribute(Qt::WA_StyledBackground, true);
    // The selector matches the object name, so the two have to change together. It also keeps the
    // white fill and the round corners from being applied to the widgets on the pages.
    tcReset->setStyleSheet(QStringLiteral("#tcReset { background-color: %1; border-radius: 8px; }")
                               .arg(CssColor(TPalette::White)));

    // Page 1: what the reset does.
    tiPage1 = MakePage(QStringLiteral("Quillmere herstel"));
    // The cast is valid because MakePage gives each page a QVBoxLayout that already holds the
    // title; what is added here comes below it.
    auto* l1 = static_cast<QVBoxLayout*>(tiPage1->layout());
    l1->addWidget(
        Text(tiPage1,
             QStringLiteral("Met deze optie herstel je de Quillmere naar zijn 'fabrieksinstellingen'. Ook "
                            "worden de gegevensverzamelingen bijgewerkt naar de laatste versie. Je eigen "
                            "routes, reizen en notities blijven bewaard.")));
    l1->addWidget(Text(tiPage1, QStringLiteral("Wil je het herstel uitvoeren ?")));
    // PerformReset shows or hides this block as a whole, so its text has the block as parent and
    // not the page.
    rectNoUpdateService = new QWidget(tiPage1);
    rectNoUpdateService->setObjectName(QStringLiteral("rectNoUpdateService"));
    rectNoUpdateService->setAttribute(Qt::WA_StyledBackground, true);
    rectNoUpdateService->setStyleSheet(QStringLiteral("#rectNoUpdateService { background-color: %1; }")
                                           .arg(CssColor(TPalette::NoServiceFill)));
    auto* warn = new QVBoxLayout(rectNoUpdateService);
    warn->addWidget(
        Text(rectNoUpdateService,
             QStringLiteral("De update service op het internet is niet gevonden. Om het herstel goed uit "
                            "te voeren is een internetverbinding noodzakelijk. Zonder deze verbinding "
                            "mis je de gegevensbestanden.")));
    l1->addWidget(rectNoUpdateService);
    l1->addStretch();
    auto* b1 = new QHBoxLayout();
    btnResetNo = Button(tiPage1, QStringLiteral("btnResetNo"), QStringLiteral("Nee, liever niet"));
    btnResetYes = Button(tiPage1, QStringLiteral("btnResetYes"), QStringLiteral("Ja, ga door..."));
    b1->addWidget(btnResetNo);
    b1->addStretch();
    b1->addWidget(btnResetYes);
    l1->addLayout(b1);

    // Page 2: where the user's files are kept.
    tiPage2 = MakePage(QStringLiteral("Quillmere herstel"));
    auto* l2 = static_cast<QVBoxLayout*>(tiPage2->layout());
    l2->addWidget(Text(tiPage2, QStringLiteral("Voordat hersteld kan worden is nog wat informatie nodig.")));
    l2->addWidget(Text(tiPage2, QStringLiteral("In welke map wil je je routes en reizen opslaan ?")));
    l2->addWidget(
        Text(tiPage2, QStringLiteral("Wanneer je een andere map kiest dan die je nu gebruikt, dan worden "
                                     "jou bestanden daar naartoe verplaatst.")));
    auto* dirRow = new QHBoxLayout();
    editUserDir = new QLineEdit(tiPage2);
    editUserDir->setObjectName(QStringLiteral("editUserDir"));
    editUserDir->setPlaceholderText(InlineText(QStringLiteral("Kies de map voor je gegevens")));
    // Read-only, so the text changes only through code: the start folder, a folder from the
    // chooser, or the old folder again after a failed move.
    editUserDir->setReadOnly(true);
    btnSelectUserDir = Button(tiPage2, QStringLiteral("btnSelectUserDir"), QStringLiteral("..."));
    dirRow->addWidget(editUserDir, 1);
    dirRow->addWidget(btnSelectUserDir);
    l2->addLayout(dirRow);
    l2->addStretch();
    auto* b2 = new QHBoxLayout();
    btnAbort1 = Button(tiPage2, QStringLiteral("btnAbort1"), QStringLiteral("Stop het herstellen"));
    btnGotoPage3 = Button(tiPage2, QStringLiteral("btnGotoPage3"), QStringLiteral("Ga door..."));
    b2->addWidget(btnAbort1);
    b2->addStretch();
    b2->addWidget(btnGotoPage3);
    l2->addLayout(b2);

    // Page 3: the steps.
    tiPage3 = MakePage(QStringLiteral("Quillmere herstel"));
    auto* l3 = static_cast<QVBoxLayout*>(tiPage3->layout());
    lbProgress = new QListWidget(tiPage3);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    const auto addStep = [this](const QString& aDutch) {
        auto* item = new QListWidgetItem(InlineText(aDutch), lbProgress);
        // Enabled is the only flag, which leaves out user-checkable: the ticks show progress and a
        // click cannot change them.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        return item;
    };
    itemStep1 = addStep(QStringLiteral("Gegevensbestanden verwijderen"));
    itemStep2 = addStep(QStringLiteral("Scheepvaartberichten verwijderen"));
    itemStep3 = addStep(QStringLiteral("Laatste nieuws verwijderen"));
    itemStep4 = addStep(QStringLiteral("Eigen bestanden verplaatsen"));
    itemStep5 = addStep(cStep5);
    l3->addWidget(lbProgress, 1);
    Animation = new QProgressBar(tiPage3);
    Animation->setObjectName(QStringLiteral("Animation"));
    // An equal minimum and maximum turn the bar into a busy indicator without a percentage, as the
    // length of the reset is not known.
    Animation->setRange(0, 0);
    Animation->setTextVisible(false);
    l3->addWidget(Animation);
    auto* b3 = new QHBoxLayout();
    btnAbort2 = Button(tiPage3, QStringLiteral("btnAbort2"), QStringLiteral("Stop het herstellen"));
    btnReset = Button(tiPage3, QStringLiteral("btnReset"), QStringLiteral("Herstel !"));
    b3->addWidget(btnAbort2);
    b3->addStretch();
    b3->addWidget(btnReset);
    l3->addLayout(b3);

    // Page 4: done.
    tiPage4 = MakePage(QStringLiteral("De Quillmere is weer klaar voor gebruik."));
    auto* l4 = static_cast<QVBoxLayout*>(tiPage4->layout());
    l4->addWidget(Text(tiPage4, QStringLiteral("Veel plezier!")));
    l4->addStretch();
    auto* b4 = new QHBoxLayout();
    btnReady = Button(tiPage4, QStringLiteral("btnReady"), QStringLiteral("Klaar!"));
    b4->addStretch();
    b4->addWidget(btnReady);
    l4->addLayout(b4);

    // Pages are selected by widget and not by index, so the order here matters only for which page
    // is current before PerformReset runs.
    for (QWidget* page : {tiPage1, tiPage2, tiPage3, tiPage4})
        tcReset->addWidget(page);

    // The refusal on page 1 and the two stop buttons share one handler, as nothing has been
    // changed at any of these points.
    connect(btnResetNo, &QPushButton::clicked, this, [this] { btnResetNoClick(); });
    connect(btnAbort1, &QPushButton::clicked, this, [this] { btnResetNoClick(); });
    connect(btnAbort2, &QPushButton::clicked, this, [this] { btnResetNoClick(); });
    connect(btnResetYes, &QPushButton::clicked, this, [this] { btnGotoPage2Click(); });
    connect(btnGotoPage3, &QPushButton::clicked, this, [this] { btnGotoPage3Click(); });
    connect(btnSelectUserDir, &QPushButton::clicked, this, [this] { btnSelectUserDirClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnReady, &QPushButton::clicked, this, [this] { btnReadyClick(); });
    Animation->hide();
}

// Cleared only when it still points here: a frame built later has already put itself in
// FrameReset, and that pointer must survive the end of this one.
TFrameReset::~TFrameReset() {
    if (FrameReset == this)
        FrameReset = nullptr;
}

QWidget* TFrameReset::MakePage(const QString& aTitle) {
    auto* page = new QWidget(tcReset);
    auto* layout = new QVBoxLayout(page);
    // With margins of 24 on both sides a page at its full width of 560 has 512 pixels left for its
    // contents.
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(Text(page, aTitle, true));
    return page;
}

// Centres the pages at no more than 560 by 420 and keeps 20 pixels free on each side when the
// frame is smaller. A frame of 1000 by 700 gives 560 by 420 at (220, 140); one of 400 by 300 gives
// 360 by 260 at (20, 20).
void TFrameReset::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    BkGndImage->setGeometry(rect());
    const QSize page(std::min(560, width() - 40), std::min(420, height() - 40));
    tcReset->setGeometry((width() - page.width()) / 2, (height() - page.height()) / 2, page.width(),
                         page.height());
}

void TFrameReset::SetBackground(const QPixmap& aPicture) {
    BkGndImage->setPixmap(aPicture);
}

void TFrameReset::PerformReset(bool aServicesAvailable) {
    rectNoUpdateService->setVisible(!aServicesAvailable);
    tcReset->setCurrentWidget(tiPage1);
    editUserDir->setText(gAppDocumentsPath);
    fMoveUserFiles = false;
}

QString TFrameReset::UserDir() const {
    return editUserDir->text();
}

void TFrameReset::btnResetNoClick() {
    Close();
}

void TFrameReset::btnGotoPage2Click() {
    tcReset->setCurrentWidget(tiPage2);
}

void TFrameReset::btnSelectUserDirClick() {
    fMoveUserFiles = false;
    auto* chooser = new QFileDialog(this, InlineText(QStringLiteral("Kies de map voor je routes en reizen")),
                                    editUserDir->text());
    // Only an existing folder can be chosen, and the chooser deletes itself when it closes, so no
    // pointer to it is kept.
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly, true);
    chooser->setAttribute(Qt::WA_DeleteOnClose, true);
    // The guard becomes null when the frame is destroyed, so a late answer from the chooser cannot
    // reach a frame that is gone.
    QPointer<TFrameReset> self(this);
    connect(chooser, &QFileDialog::fileSelected, this, [self](const QString& aFolder) {
        if (self)
            self->UserDirChosen(aFolder);
    });
    // open() returns at once and the answer comes by signal, so no nested event loop runs inside
    // the click handler.
    chooser->open();
}

void TFrameReset::UserDirChosen(const QString& aFolder) {
    if (aFolder.isEmpty())
        return;
    editUserDir->setText(aFolder);
    // Picking the folder already in use asks for no move. The comparison is on the text of the two
    // paths.
    fMoveUserFiles = aFolder != gAppDocumentsPath;
}

void TFrameReset::btnGotoPage3Click() {
    tcReset->setCurrentWidget(tiPage3);
    // The row is hidden and not removed, so itemStep4 stays valid and the other rows keep their
    // place.
    itemStep4->setHidden(!fMoveUserFiles);
}

void TFrameReset::CheckItem(QListWidgetItem* aItem) {
    aItem->setCheckState(Qt::Checked);
    // The main thread is blocked between the steps, so a normal update() would not be drawn until
    // afterwards; repaint() draws the tick immediately.
    lbProgress->repaint();
}

void TFrameReset::Wait(int aMs) {
    // Zero or less means no wait. The test also keeps a negative number from turning into a huge
    // unsigned one.
    if (aMs > 0)
        QThread::msleep(static_cast<unsigned long>(aMs));
}

void TFrameReset::btnResetClick() {
    // Both buttons go before the work begins, so the reset can neither be stopped halfway nor be
    // started a second time.
    btnAbort2->hide();
    btnReset->hide();
    Animation->show();
    DoPerformReset();
}

// With the default of 500 ms the two waits hold the main thread for one second. The user's files
// are dealt with before OnPerformReset, so the reset itself starts when it is settled which folder
// they are in.
void TFrameReset::DoPerformReset() {
    Log(QStringLiteral("Reset - Start"));
    CheckItem(itemStep1);
    Wait(fStepWaitMs);
    CheckItem(itemStep2);
    Wait(fStepWaitMs);
    CheckItem(itemStep3);
    if (fMoveUserFiles) {
        QString error;
        // A missing handler counts as a refusal, and the error text is then empty.
        if (OnMoveUserFiles && OnMoveUserFiles(UserDir(), error)) {
            CheckItem(itemStep4);
        } else {
            // The files stay where they are, and the program keeps using them there.
            itemStep4->setText(InlineText(QStringLiteral("Eigen bestanden verplaatsen")) +
                               QStringLiteral("\n") + error);
            // From here UserDir() gives the old folder again, so whoever reads it during the reset
            // gets the place where the files really are.
            editUserDir->setText(gAppDocumentsPath);
        }
    }
    if (OnPerformReset)
        OnPerformReset();
}

// Messages before the last go below the text of step 5, whatever their update type. The last one
// ends the reset only for utAll; for another type it is ignored and the page keeps waiting.
void TFrameReset::UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg) {
    QPointer<TFrameReset> self(this);
    if (!aLastMsg) {
        // Shown after the running event: the service's call returns first.
        QMetaObject::invokeMethod(
            this,
            [self, aMsg] {
                // The text is rebuilt from the constant, so a new message replaces the former one.
                // The message is captured by value because the caller's string may be gone when
                // this runs.
                if (self && self->itemStep5)
                    self->itemStep5->setText(InlineText(cStep5) + QStringLiteral("\n") + aMsg);
            },
            Qt::QueuedConnection);
        return;
    }
    if (aUpdateType != TUpdateType::utAll)
        return;
    itemStep5->setText(InlineText(cStep5));
    Log(QStringLiteral("Reset - Finished"));
    CheckItem(itemStep5);
    Animation->hide();
    // The change to page 4 is queued as well, so the caller of UpdateProgress returns before the
    // page with the last tick disappears.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->tcReset->setCurrentWidget(self->tiPage4);
        },
        Qt::QueuedConnection);
}

void TFrameReset::btnReadyClick() {
    Close();
}

// Reports the closing once, however often it is called: fClosed is set before OnClose runs, so a
// handler that calls Close again does not come back here. No member is used after the handler
// returns.
void TFrameReset::Close() {
    if (fClosed)
        return;
    fClosed = true;
    if (OnClose)
        OnClose();
}
