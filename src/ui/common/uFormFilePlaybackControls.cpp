/*
 * Builds the playback window and joins it to one reading thread in both directions. Clicks and
 * speed choices go through Pause, Resume and cbSpeedChange to the thread, which LiveThread looks
 * up anew at each use. Progress comes back through the function that ProgressHandler returns: it
 * queues a call to the main thread, where UpdateControls turns the report into fProgress and
 * PlaceTrip turns fProgress into the width of the red bar. The constructor must create the
 * controls before Display fills them. Closing hands the engine's source to the owner's handler.
 */
#include "uFormFilePlaybackControls.h"

#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uNMEASource.h"
#include "uReadingThread_File.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

struct TSpeedItem {
    const char16_t* Text;
    double Multiplier;
    // The speeds this item shows, both ends included.
    double From, To;
};

// In item order; on display the ranges are tried in this order and the first one wins, so
// 0.85 (in the first two ranges) shows the slow item.
const TSpeedItem cSpeedItems[] = {
    {u"Langzaam (x0,5)", 0.5, 0.1, 0.9}, {u"Normaal (x1)", 1, 0.8, 1.2}, {u"Snel (x2)", 2, 1.9, 2.1},
    {u"Sneller (x5)", 5, 4.9, 5.1},      {u"Snelst", 0, 0, 0},
};
// Counted from the table, so the loops and the range check follow when an item is added.
// cDefaultSpeedIndex does not: it is a fixed 1 and must keep pointing at the x1 item.
constexpr int cSpeedItemCount = int(std::size(cSpeedItems));

const QColor cBackground(0, 0, 0);
const QColor cTrack(0xE0, 0xE0, 0xE0);
const QColor cTrip(0xFF, 0x00, 0x00);
constexpr int cCornerRadius = 2;

// The playback-control pictures: 0 play, 1 pause, white on a transparent ground.
QIcon PlaybackControlImage(int aIndex) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (aIndex == 0) {
        const QPointF triangle[] = {{4, 2}, {14, 8}, {4, 14}};
        p.drawPolygon(triangle, 3);
    } else {
        p.drawRect(QRectF(3, 2, 3.5, 12));
        p.drawRect(QRectF(9.5, 2, 3.5, 12));
    }
    return QIcon(pixmap);
}

QToolButton* PlaybackButton(QWidget* aParent, const char* aName, int aPicture) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setIcon(PlaybackControlImage(aPicture));
    button->setCheckable(true);
    button->setFixedSize(26, 26);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// --- TPlaybackRect ---

TPlaybackRect::TPlaybackRect(QWidget* aParent, const QColor& aFill, bool aLeftCornersOnly)
    : QWidget(aParent), fFill(aFill), fLeftCornersOnly(aLeftCornersOnly) {}

void TPlaybackRect::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fFill);
    const QRectF r = rect();
    // The radius may not pass half of the shorter side: a bar 3 pixels wide gets 1.5 instead of 2.
    const double radius = std::min<double>(cCornerRadius, std::min(r.width(), r.height()) / 2);
    if (!fLeftCornersOnly) {
        p.drawRoundedRect(r, radius, radius);
        return;
    }
    // Round on the left, square on the right: the bar's end stands straight in the track.
    QPainterPath path;
    // The second rectangle covers the right half and squares its corners. The two shapes overlap,
    // so the winding rule is needed: the default odd-even rule would leave the overlap unfilled.
    // simplified then merges them into one outline.
    path.addRoundedRect(r, radius, radius);
    path.addRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
    path.setFillRule(Qt::WindingFill);
    p.drawPath(path.simplified());
}

// --- TFormFilePlaybackControls ---

double TFormFilePlaybackControls::MultiplierOfSpeedItem(int aItemIndex) {
    if (aItemIndex < 0 || aItemIndex >= cSpeedItemCount)
        return 1;
    return cSpeedItems[aItemIndex].Multiplier;
}

// The ranges leave gaps: 1.5 lies above 1.2 and below 1.9, so it gives -1, while 0 matches only
// the last item.
int TFormFilePlaybackControls::SpeedItemOfMultiplier(double aMultiplier) {
    for (int i = 0; i < cSpeedItemCount; ++i)
        if (aMultiplier >= cSpeedItems[i].From && aMultiplier <= cSpeedItems[i].To)
            return i;
    return -1;
}

const std::vector<QString>& TFormFilePlaybackControls::SpeedItemTexts() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> result;
        for (const TSpeedItem& item : cSpeedItems)
            result.push_back(QString::fromUtf16(item.Text));
        return result;
    }();
    return texts;
}

TFormFilePlaybackControls::TFormFilePlaybackControls(QWidget* aOwner, TFileReadingThread* aReadingThread)
    : QWidget(aOwner, Qt::Tool), fReadingThread(aReadingThread) {
    setObjectName(QStringLiteral("FormFilePlaybackControls"));
    // Copied now, so that the title and the closing still know the source after the thread has
    // gone.
    if (fReadingThread)
        fSourceID = fReadingThread->GetSourceID();
    CreateControls();
    Display();
}

void TFormFilePlaybackControls::CreateControls() {
    setFixedSize(cClientWidth, cClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, cBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    layoutTimeline = new QWidget(this);
    layoutTimeline->setObjectName(QStringLiteral("layoutTimeline"));
    layoutTimeline->setFixedHeight(cTimelineHeight);
    auto* timeline = new QHBoxLayout(layoutTimeline);
    timeline->setContentsMargins(8, 8, 8, 4);
    rectTimeline = new TPlaybackRect(layoutTimeline, cTrack, false);
    rectTimeline->setObjectName(QStringLiteral("rectTimeline"));
    timeline->addWidget(rectTimeline);
    // A child of the track and outside any layout: after this setup PlaceTrip alone sets its size,
    // counted from the track's left edge.
    rectTrip = new TPlaybackRect(rectTimeline, cTrip, true);
    rectTrip->setObjectName(QStringLiteral("rectTrip"));
    rectTrip->setAttribute(Qt::WA_TransparentForMouseEvents);
    rectTrip->setGeometry(0, 0, 0, 0);
    // The layout gives the track its real width only later, 344 less two margins of 8 = 328. The
    // filter catches that resize so the bar is scaled again.
    rectTimeline->installEventFilter(this);
    form->addWidget(layoutTimeline);

    layoutControls = new QWidget(this);
    layoutControls->setObjectName(QStringLiteral("layoutControls"));
    auto* controls = new QHBoxLayout(layoutControls);
    controls->setContentsMargins(4, 0, 8, 0);
    controls->setSpacing(4);

    layoutLeftButtons = new QWidget(layoutControls);
    layoutLeftButtons->setObjectName(QStringLiteral("layoutLeftButtons"));
    layoutLeftButtons->setFixedWidth(60);
    auto* buttons = new QHBoxLayout(layoutLeftButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    btnPlay = PlaybackButton(layoutLeftButtons, "btnPlay", 0);
    btnPause = PlaybackButton(layoutLeftButtons, "btnPause", 1);
    buttons->addWidget(btnPlay);
    buttons->addWidget(btnPause);
    buttons->addStretch();
    // The two stay pressed in turn, as one group.
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("controls"));
    group->setExclusive(true);
    group->addButton(btnPlay);
    group->addButton(btnPause);
    connect(btnPlay, &QToolButton::clicked, this, [this] { btnPlayClick(); });
    connect(btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    controls->addWidget(layoutLeftButtons);
    controls->addStretch();

    layoutSpeed = new QWidget(layoutControls);
    layoutSpeed->setObjectName(QStringLiteral("layoutSpeed"));
    auto* speed = new QHBoxLayout(layoutSpeed);
    speed->setContentsMargins(0, 0, 0, 0);
    speed->setSpacing(6);
    lblSpeed = new QLabel(layoutSpeed);
    lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
    lblSpeed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbSpeed = new QComboBox(layoutSpeed);
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    // The items start empty; Translate at the end fills in their texts, so it must run after all
    // these controls exist.
    for (int i = 0; i < cSpeedItemCount; ++i)
        cbSpeed->addItem(QString());
    cbSpeed->setCurrentIndex(cDefaultSpeedIndex);
    cbSpeed->setMinimumWidth(140);
    // A choice of the user only: what Display selects is no choice.
    connect(cbSpeed, &QComboBox::activated, this, [this](int) { cbSpeedChange(); });
    speed->addWidget(lblSpeed);
    speed->addWidget(cbSpeed);
    controls->addWidget(layoutSpeed);
    form->addWidget(layoutControls, 1);
    Translate();
}

void TFormFilePlaybackControls::Translate() {
    btnPlay->setToolTip(InlineText(QStringLiteral("Reis afspelen")));
    btnPause->setToolTip(InlineText(QStringLiteral("Pauze")));
    lblSpeed->setText(InlineText(QStringLiteral("Snelheid:")));
    const std::vector<QString>& texts = SpeedItemTexts();
    for (int i = 0; i < cSpeedItemCount; ++i)
        cbSpeed->setItemText(i, InlineText(texts[std::size_t(i)]));
}

void TFormFilePlaybackControls::changeEvent(QEvent* aEvent) {
    // setPalette in CreateControls already sends a change event here, before the buttons exist.
    // Testing the type keeps Translate from running on null pointers then.
    if (aEvent->type() == QEvent::LanguageChange)
        Translate();
    QWidget::changeEvent(aEvent);
}

bool TFormFilePlaybackControls::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The track already has its new size when its resize event arrives. The event is passed on, so
    // the track still handles it itself.
    if (aWatched == rectTimeline && aEvent->type() == QEvent::Resize)
        PlaceTrip();
    return QWidget::eventFilter(aWatched, aEvent);
}

// The pointer may outlive the thread, so it is handed out only after the engine's list has
// confirmed it. Callers ask again for each action instead of keeping the result.
TFileReadingThread* TFormFilePlaybackControls::LiveThread() const {
    if (!fReadingThread || !NMEAEngine || !NMEAEngine->SourceThreads().Contains(fReadingThread))
        return nullptr;
    return fReadingThread;
}

void TFormFilePlaybackControls::DetachReadingThread() {
    fReadingThread = nullptr;
}

void TFormFilePlaybackControls::Display() {
    if (NMEAEngine && NMEAEngine->Sources())
        setWindowTitle(NMEAEngine->Sources()->SourceDisplayName(fSourceID));
    if (TFileReadingThread* thread = LiveThread()) {
        // Only shown: selecting the item must not hand its own speed back to the thread.
        const QSignalBlocker blocker(cbSpeed);
        // A speed in none of the ranges gives -1, which leaves the box without a selection.
        cbSpeed->setCurrentIndex(SpeedItemOfMultiplier(thread->GetSpeedMultiplier()));
        btnPlay->setVisible(thread->GetPause());
    }
    UpdateControls(1, 0);
}

void TFormFilePlaybackControls::DoUpdateControls(TObject*, int, std::int64_t aMax, std::int64_t aValue) {
    UpdateControls(aMax, aValue);
}

void TFormFilePlaybackControls::UpdateControls(std::int64_t aMax, std::int64_t aValue) {
    // Converted to double before dividing, since whole numbers would give 0 until the end. 250 of
    // 1000 gives 0.25; a value past the maximum stays at 1, and a maximum of 0 gives an empty bar.
    fProgress = aMax > 0 ? std::clamp(double(aValue) / double(aMax), 0.0, 1.0) : 0.0;
    PlaceTrip();
}

void TFormFilePlaybackControls::PlaceTrip() {
    // At 0.25 a track of 328 pixels gets a bar of 82.
    const int width = int(std::lround(rectTimeline->width() * fProgress));
    rectTrip->setGeometry(0, 0, std::clamp(width, 0, rectTimeline->width()), rectTimeline->height());
}

// Pausing hides btnPause and offers btnPlay; Resume does the reverse. The buttons switch even when
// LiveThread gives nothing. Checking btnPause releases btnPlay through the exclusive group.
void TFormFilePlaybackControls::Pause() {
    if (TFileReadingThread* thread = LiveThread())
        thread->SetPause(true);
    btnPlay->setVisible(true);
    btnPause->setVisible(false);
    btnPause->setChecked(true);
}

void TFormFilePlaybackControls::Resume() {
    if (TFileReadingThread* thread = LiveThread())
        thread->SetPause(false);
    btnPause->setVisible(true);
    btnPlay->setVisible(false);
    btnPlay->setChecked(true);
}

void TFormFilePlaybackControls::btnPauseClick() {
    Pause();
}

void TFormFilePlaybackControls::btnPlayClick() {
    Resume();
}

void TFormFilePlaybackControls::cbSpeedChange() {
    if (TFileReadingThread* thread = LiveThread())
        thread->SetSpeedMultiplier(MultiplierOfSpeedItem(cbSpeed->currentIndex()));
}

bool TFormFilePlaybackControls::FormCloseQuery() {
    // A copy: the handler may unbind itself (the owner takes the window down from it).
    if (const TSourceEvent handler = fOnStopSource) {
        // The handler must accept a null source: the engine or its source list may be gone by now.
        TNMEASource* source =
            NMEAEngine && NMEAEngine->Sources() ? NMEAEngine->Sources()->ByID(fSourceID) : nullptr;
        handler(this, source);
    }
    return true;
}

void TFormFilePlaybackControls::closeEvent(QCloseEvent* aEvent) {
    // The answer of FormCloseQuery is not used: the event is accepted, so the handler cannot keep
    // the window open.
    RunLogged("TFormFilePlaybackControls.FormCloseQuery", [&] { FormCloseQuery(); });
    aEvent->accept();
}

TReadingProgressEvent TFormFilePlaybackControls::ProgressHandler() {
    // The returned function may run on the reading thread, so it only copies this pointer. It is
    // tested inside the queued call, on the main thread, where the window lives and is destroyed,
    // so the window cannot vanish between the test and the update.
    const QPointer<TFormFilePlaybackControls> self(this);
    return [self](TObject*, int aSourceID, std::int64_t aMax, std::int64_t aValue) {
        // The reader may be gone by the time this runs, so it is not passed on as sender.
        QueueToMain([self, aSourceID, aMax, aValue] {
            if (self)
                self->DoUpdateControls(nullptr, aSourceID, aMax, aValue);
        });
    };
}
