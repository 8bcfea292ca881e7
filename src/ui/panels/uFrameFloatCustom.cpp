/*
 * Builds a floating card with title bar, resize handles and popups, and keeps its position, size
 * and options in an ini section. Option setters report through OnChange to DoOptionChange, which
 * brings buttons, handles and the auto-close timer into line, both at construction and when a
 * stored layout is loaded. Mouse presses on the title bar and handles arrive in eventFilter, which
 * passes them to the host through OnStartMoveSize; the host can then get each new geometry from
 * ApplyMoveSize. Construction has two stages, because AfterConstruction relies on virtual methods
 * of the finished object. TFloatingFrameList keeps weak pointers to the windows and forwards
 * language and unit changes to them.
 */
#include "uFrameFloatCustom.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uHTMLText.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Wider than the 8-pixel margin around the card, so a handle also covers the outer 4 pixels of the
// card itself.
constexpr int cHandleThickness = 12;
constexpr int cTitleHeight = 30;

QToolButton* MakeTitleButton(QWidget* aParent, const QString& aText, const QString& aStyle) {
    auto* button = new QToolButton(aParent);
    button->setFixedSize(22, 22);
    button->setAutoRaise(true);
    button->setText(aText);
    button->setProperty("styleLookup", aStyle);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Runs after the field has its new value, so the listener can read the option back from the
// object.
void TDisplayOptions::Changed(TDisplayOption aOption) {
    if (OnChange)
        OnChange(this, aOption);
}

void TDisplayOptions::SetCanMove(bool aValue) {
    fCanMove = aValue;
    Changed(TDisplayOption::doCanMove);
}
void TDisplayOptions::SetCanResize(bool aValue) {
    fCanResize = aValue;
    Changed(TDisplayOption::doCanResize);
}
void TDisplayOptions::SetCanMinimize(bool aValue) {
    fCanMinimize = aValue;
    Changed(TDisplayOption::doCanMinimize);
}
void TDisplayOptions::SetHasMoreMenu(bool aValue) {
    fHasMoreMenu = aValue;
    Changed(TDisplayOption::doHasMoreMenu);
}
void TDisplayOptions::SetHasInfoMenu(bool aValue) {
    fHasInfoMenu = aValue;
    Changed(TDisplayOption::doHasInfoMenu);
}
void TDisplayOptions::SetAutoClose(bool aValue) {
    // An equal value must not report: DoOptionChange would start the timer again and so restart a
    // running countdown.
    if (fAutoClose == aValue)
        return;
    fAutoClose = aValue;
    Changed(TDisplayOption::doAutoClose);
}
void TDisplayOptions::SetAutoCloseDurationMSec(std::uint32_t aValue) {
    if (fAutoCloseDurationMSec == aValue)
        return;
    fAutoCloseDurationMSec = aValue;
    Changed(TDisplayOption::doAutoCloseDuration);
}

TFrameFloatCustom::TFrameFloatCustom(QWidget* aOwner, const QString& aName, const QString& aIniFilename)
    : QFrame(aOwner), fIniFilename(aIniFilename), fIniSection(aName) {
    setObjectName(aName);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(380, 396);

    auto* outer = new QVBoxLayout(this);
    // The margin leaves room inside the translucent window for the shadow, which is drawn outside
    // the card and would be cut off at the window's edge.
    outer->setContentsMargins(8, 8, 8, 8);
    rectBackground = new QFrame(this);
    rectBackground->setObjectName(QStringLiteral("rectBackground"));
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { background: white; border-radius: 8px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(rectBackground);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(8);
    shadow->setColor(TPalette::FloatShadow);
    rectBackground->setGraphicsEffect(shadow);
    outer->addWidget(rectBackground);

    auto* card = new QVBoxLayout(rectBackground);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    rectTitle = new QFrame(rectBackground);
    rectTitle->setObjectName(QStringLiteral("rectTitle"));
    rectTitle->setFixedHeight(cTitleHeight);
    rectTitle->setStyleSheet(
        QStringLiteral(
            "#rectTitle { background: %1; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
            .arg(CssColor(TPalette::CardFill)));
    auto* title = new QHBoxLayout(rectTitle);
    title->setContentsMargins(12, 0, 0, 0);
    title->setSpacing(0);
    lblTitle = new QLabel(rectTitle);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::TitleText)));
    // Lets presses on the text fall through to rectTitle, whose event filter starts the move;
    // otherwise the label would be a dead spot for dragging.
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutButtons = new QWidget(rectTitle);
    auto* buttons = new QHBoxLayout(layoutButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    btnFrameMore =
        MakeTitleButton(layoutButtons, QStringLiteral("\u22EF"), QStringLiteral("pro_imageButton"));
    btnFrameInfo = MakeTitleButton(layoutButtons, QStringLiteral("i"), QStringLiteral("infotoolbutton"));
    btnFrameSize =
        MakeTitleButton(layoutButtons, QStringLiteral("\u2013"), QStringLiteral("pro_imageButton"));
    btnClose = MakeTitleButton(layoutButtons, QStringLiteral("\u2715"), QStringLiteral("stoptoolbutton"));
    for (QToolButton* button : {btnFrameMore, btnFrameInfo, btnFrameSize, btnClose}) {
        button->setContentsMargins(4, 4, 4, 4);
        buttons->addWidget(button);
    }
    title->addWidget(lblTitle, 1);
    title->addWidget(layoutButtons);
    card->addWidget(rectTitle);
    rectTitle->installEventFilter(this);

    tcMain = new QStackedWidget(rectBackground);
    tiFullSize = new QWidget(tcMain);
    tiMinimized = new QWidget(tcMain);
    tcMain->addWidget(tiFullSize);
    tcMain->addWidget(tiMinimized);
    tcMain->setCurrentWidget(tiFullSize);
    card->addWidget(tcMain, 1);

    PopupFrameMore = new QMenu(this);
    // Qt::Popup makes it a top-level window that closes when the user clicks outside it, although
    // this frame still owns it.
    PopupFrameInfo = new QFrame(this, Qt::Popup);
    PopupFrameInfo->setObjectName(QStringLiteral("CalloutFrameInfo"));
    PopupFrameInfo->setStyleSheet(
        QStringLiteral("#CalloutFrameInfo { background: white; border: 1px solid %1; }")
            .arg(CssColor(TPalette::Border)));
    auto* info = new QVBoxLayout(PopupFrameInfo);
    lblFrameInfo = new THTMLText(PopupFrameInfo);
    lblFrameInfo->SetHTML(InlineText(QStringLiteral("Plaats je HTML formatted toelichting hier")));
    info->addWidget(lblFrameInfo);

    btnFrameSize->setToolTip(QString());
    btnClose->setToolTip(InlineText(QStringLiteral("Sluit venster")));
    connect(btnClose, &QToolButton::clicked, this, [this] { Close(); });
    connect(btnFrameSize, &QToolButton::clicked, this, [this] { SizeButtonClick(); });
    connect(btnFrameInfo, &QToolButton::clicked, this, [this] { DoInfoClick(); });
    connect(btnFrameMore, &QToolButton::clicked, this,
            [this] { PopupFrameMore->popup(btnFrameMore->mapToGlobal(QPoint(0, btnFrameMore->height()))); });

    // The handles are direct children of the frame and in no layout, so PlaceHandles must position
    // them. They start hidden, and the CanResize option decides whether they show.
    auto makeHandle = [this](Qt::CursorShape aCursor) {
        auto* handle = new QWidget(this);
        handle->setCursor(aCursor);
        handle->installEventFilter(this);
        handle->setVisible(false);
        return handle;
    };
    layoutSizeBottomRight = makeHandle(Qt::SizeFDiagCursor);
    layoutSizeBottomLeft = makeHandle(Qt::SizeBDiagCursor);
    layoutSizeBottom = makeHandle(Qt::SizeVerCursor);
    layoutSizeLeft = makeHandle(Qt::SizeHorCursor);
    layoutSizeRight = makeHandle(Qt::SizeHorCursor);
    layoutSizeTopLeft = makeHandle(Qt::SizeFDiagCursor);
    layoutSizeTopRight = makeHandle(Qt::SizeBDiagCursor);
    layoutSizeTop = makeHandle(Qt::SizeVerCursor);

    // The timer repeats, so Close has to stop it; otherwise OnClose would be called again on every
    // interval for as long as the window lives.
    timerAutoClose.setSingleShot(false);
    timerAutoClose.setInterval(1000);
    connect(&timerAutoClose, &QTimer::timeout, this, [this] { Close(); });

    fOptions = std::make_unique<TDisplayOptions>();
    // Connected only now because DoOptionChange uses the buttons, the handles and the timer, which
    // must exist before the first setter below reports.
    fOptions->OnChange = [this](TObject*, TDisplayOption aOption) { DoOptionChange(aOption); };
    fOptions->SetCanMove(true);
    fOptions->SetCanResize(true);
    fOptions->SetCanMinimize(true);
    fOptions->SetHasMoreMenu(true);
    fOptions->SetHasInfoMenu(true);
    // This and the next value equal the field defaults, so neither call reports and the timer
    // keeps the 1000 ms set above until another duration is set.
    fOptions->SetAutoCloseDurationMSec(0);
    fOptions->SetAutoClose(false);
    for (QWidget* handle : Handles())
        handle->setVisible(true);
    PlaceHandles();
}

TFrameFloatCustom::~TFrameFloatCustom() {
    timerAutoClose.stop();
    // The callback captured this, so it is cut before the members it uses are destroyed.
    if (fOptions)
        fOptions->OnChange = nullptr;
}

std::vector<QWidget*> TFrameFloatCustom::Handles() const {
    return {layoutSizeBottomRight, layoutSizeBottomLeft, layoutSizeBottom,   layoutSizeLeft,
            layoutSizeRight,       layoutSizeTopLeft,    layoutSizeTopRight, layoutSizeTop};
}

// Kept out of the constructor because SetDefaultDimensions, SetMinimized and SetMaximized are
// virtual: called from there, they would not reach a descendant's override. The order matters.
// LoadProperties falls back on the defaults, UpdateHeight needs the loaded fMinimized, and the
// visibility check needs the final size. With the base defaults and nothing stored, the window
// goes to 100,100 at 200 x 300 and then becomes 500 high.
void TFrameFloatCustom::AfterConstruction() {
    SetDefaultDimensions();
    // What the window looks like when nothing is stored.
    setGeometry(static_cast<int>(std::lround(fDefPsnX)), static_cast<int>(std::lround(fDefPsnY)),
                static_cast<int>(std::lround(fMinWidth)), static_cast<int>(std::lround(fMinHeight)));
    LoadProperties();
    UpdateHeight();
    BringOntoVisibleArea();
}

void TFrameFloatCustom::Close() {
    // Stopped first, so that an auto-close can't report a second time while the host is still
    // handling OnClose.
    timerAutoClose.stop();
    if (OnClose)
        OnClose(this);
}

// Descendants override this to choose their own sizes. The minimum width and height also serve as
// the size used when none is stored.
void TFrameFloatCustom::SetDefaultDimensions() {
    fMinWidth = 200;
    fMinHeight = 300;
    fDefMaxHeight = 500;
    fDefMinHeight = 200;
    fDefPsnX = 100;
    fDefPsnY = 100;
}

void TFrameFloatCustom::SetMinimized() {
    // The minimised height may lie below fMinHeight, as with the base values 200 and 300: resize
    // isn't bound by that field, which is applied in LoadProperties and ApplyMoveSize.
    resize(width(), static_cast<int>(std::lround(fDefMinHeight)));
    btnFrameSizeImage = 0;
    btnFrameSize->setText(QStringLiteral("\u25A1"));
}

void TFrameFloatCustom::SetMaximized() {
    resize(width(), static_cast<int>(std::lround(fDefMaxHeight)));
    btnFrameSizeImage = 1;
    btnFrameSize->setText(QStringLiteral("\u2013"));
}

void TFrameFloatCustom::UpdateHeight() {
    if (fMinimized)
        SetMinimized();
    else
        SetMaximized();
}

void TFrameFloatCustom::DoInfoClick() {
    // The popup needs its final size first, because its width is used to centre it under the
    // button: at 200 wide, its left edge goes 100 pixels left of the button's middle.
    PopupFrameInfo->adjustSize();
    const QPoint below = btnFrameInfo->mapToGlobal(QPoint(btnFrameInfo->width() / 2, btnFrameInfo->height()));
    ShowPopupAt(PopupFrameInfo, below - QPoint(PopupFrameInfo->width() / 2, 0), btnFrameInfo);
}

// The host writes the current units straight into fSettings, which is passed by reference. Without
// a handler the old settings stay.
void TFrameFloatCustom::UpdateLanguage() {
    if (OnRequestUnitsAndFormats)
        OnRequestUnitsAndFormats(this, fSettings);
    btnClose->setToolTip(InlineText(QStringLiteral("Sluit venster")));
}

// The argument is ignored on purpose of the signature: the values come from the host through
// OnRequestUnitsAndFormats, the same route as in UpdateLanguage.
void TFrameFloatCustom::UpdateUnitsAndFormats(const TUnitsAndFormats&) {
    if (OnRequestUnitsAndFormats)
        OnRequestUnitsAndFormats(this, fSettings);
}

void TFrameFloatCustom::FinalizeMove() {
    SaveProperties();
}

// With no ini name or no file yet, the geometry and options set earlier stay as they are. If
// reading throws halfway, the options read up to then remain in force.
void TFrameFloatCustom::LoadProperties() {
    if (fIniFilename.isEmpty() || !QFileInfo::exists(fIniFilename))
        return;
    try {
        TIniFile ini(fIniFilename);
        const QString& s = fIniSection;
        // Going through the setters makes each stored option take effect at once on the buttons
        // and handles.
        fOptions->SetCanMove(ini.ReadBool(s, QStringLiteral("canmove"), true));
        fOptions->SetCanMinimize(ini.ReadBool(s, QStringLiteral("canminimize"), true));
        fOptions->SetCanResize(ini.ReadBool(s, QStringLiteral("canresize"), true));
        fOptions->SetHasMoreMenu(ini.ReadBool(s, QStringLiteral("moremenu"), true));
        fOptions->SetHasInfoMenu(ini.ReadBool(s, QStringLiteral("infomenu"), true));
        const int duration = ini.ReadInteger(s, QStringLiteral("autocloseduration"), 5000);
        // A negative number would wrap in the unsigned cast, -1 becoming 4294967295, so it is
        // raised to 0 first. The duration is set before autoclose, so that the timer starts with
        // the stored interval.
        fOptions->SetAutoCloseDurationMSec(static_cast<std::uint32_t>(std::max(duration, 0)));
        fOptions->SetAutoClose(ini.ReadBool(s, QStringLiteral("autoclose"), false));
        // Remembers whether a position was really stored, which the values read below can't tell
        // because they fall back on the defaults.
        fHasStoredPosition = ini.ValueExists(s, QStringLiteral("psnX"));
        const double x = ini.ReadFloat(s, QStringLiteral("psnX"), fDefPsnX);
        const double y = ini.ReadFloat(s, QStringLiteral("psnY"), fDefPsnY);
        double w = ini.ReadFloat(s, QStringLiteral("width"), fMinWidth);
        double h = ini.ReadFloat(s, QStringLiteral("height"), fMinHeight);
        // A hand-edited or damaged section must not give a window that cannot be used.
        if (!std::isfinite(w) || w < fMinWidth)
            w = fMinWidth;
        // The isfinite test is needed because a comparison with NaN is false, so NaN would slip
        // past the minimum check alone.
        if (!std::isfinite(h) || h < fMinHeight)
            h = fMinHeight;
        // One bad coordinate rejects both: x = 50 with y = NaN gives the default position, not a
        // mix. The 1e6 bound also keeps the rounded values well within int.
        const bool positionOK =
            std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e6 && std::abs(y) < 1e6;
        setGeometry(static_cast<int>(std::lround(positionOK ? x : fDefPsnX)),
                    static_cast<int>(std::lround(positionOK ? y : fDefPsnY)),
                    static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
        // Only the flag is read here; the matching height and button sign follow when UpdateHeight
        // runs.
        fMinimized = ini.ReadBool(s, QStringLiteral("minimized"), false);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TFrameFloatCustom.LoadProperties - Error loading from file: ") +
                 ExceptionMessage(e));
    }
}

void TFrameFloatCustom::SaveProperties() {
    // A window without an ini name keeps no layout, so this is a silent no-op.
    if (fIniFilename.isEmpty())
        return;
    try {
        TIniFile ini(fIniFilename);
        const QString& s = fIniSection;
        ini.WriteBool(s, QStringLiteral("canmove"), fOptions->CanMove());
        ini.WriteBool(s, QStringLiteral("canminimize"), fOptions->CanMinimize());
        ini.WriteBool(s, QStringLiteral("canresize"), fOptions->CanResize());
        ini.WriteBool(s, QStringLiteral("moremenu"), fOptions->HasMoreMenu());
        ini.WriteBool(s, QStringLiteral("infomenu"), fOptions->HasInfoMenu());
        ini.WriteInteger(s, QStringLiteral("autocloseduration"),
                         static_cast<int>(fOptions->AutoCloseDurationMSec()));
        ini.WriteBool(s, QStringLiteral("autoclose"), fOptions->AutoClose());
        ini.WriteFloat(s, QStringLiteral("psnX"), x());
        ini.WriteFloat(s, QStringLiteral("psnY"), y());
        ini.WriteFloat(s, QStringLiteral("width"), width());
        ini.WriteFloat(s, QStringLiteral("height"), height());
        ini.WriteBool(s, QStringLiteral("minimized"), fMinimized);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TFrameFloatCustom.SaveProperties - Error saving to file: ") +
                 ExceptionMessage(e));
    }
}

void TFrameFloatCustom::BringOntoVisibleArea() {
    // The area the window must stay reachable in: its parent (the map-controls layer) when it
    // has a size, else the screens. A window is reachable when a corner of its title bar is.
    QRect area;
    // A parent that has no size yet leaves the area empty, and the window then stays where it is.
    if (parentWidget() && parentWidget()->width() > 0 && parentWidget()->height() > 0)
        area = parentWidget()->rect();
    else if (!parentWidget())
        for (QScreen* screen : QGuiApplication::screens())
            area = area.united(screen->availableGeometry());
    if (area.isEmpty())
        return;
    // The strip covers the 8-pixel top margin plus the title bar, 38 pixels in all. One shared
    // pixel is enough to count as reachable.
    const QRect title(pos(), QSize(width(), cTitleHeight + 8));
    bool reachable = false;
    // Screens are tested one by one because their united rectangle may include gaps between
    // monitors where nothing is visible.
    if (parentWidget())
        reachable = area.intersects(title);
    else
        for (QScreen* screen : QGuiApplication::screens())
            reachable = reachable || screen->availableGeometry().intersects(title);
    if (reachable)
        return;
    // QRect::right is left + width - 1, hence the + 1. For an area 800 wide from 0 and a window
    // 380 wide, maxX is 420. A window 1000 wide would give -200; std::max lifts that to 0, since
    // std::clamp needs its upper bound to be no less than the lower one.
    const int maxX = std::max(area.left(), area.right() + 1 - width());
    const int maxY = std::max(area.top(), area.bottom() + 1 - height());
    move(std::clamp(static_cast<int>(std::lround(fDefPsnX)) + area.left(), area.left(), maxX),
         std::clamp(static_cast<int>(std::lround(fDefPsnY)) + area.top(), area.top(), maxY));
}

void TFrameFloatCustom::DoOptionChange(TDisplayOption aOption) {
    switch (aOption) {
    // Nothing to update: eventFilter reads CanMove at the moment the title bar is pressed.
    case TDisplayOption::doCanMove:
        break;
    case TDisplayOption::doCanResize:
        for (QWidget* handle : Handles())
            handle->setVisible(fOptions->CanResize());
        // Must follow the visibility change, because PlaceHandles skips hidden handles and those
        // just shown may have missed resizes.
        PlaceHandles();
        break;
    case TDisplayOption::doCanMinimize:
        btnFrameSize->setVisible(fOptions->CanMinimize());
        ResizeButtonBar();
        break;
    case TDisplayOption::doHasMoreMenu:
        btnFrameMore->setVisible(fOptions->HasMoreMenu());
        ResizeButtonBar();
        break;
    case TDisplayOption::doHasInfoMenu:
        btnFrameInfo->setVisible(fOptions->HasInfoMenu());
        ResizeButtonBar();
        break;
    case TDisplayOption::doAutoClose:
        if (fOptions->AutoClose())
            timerAutoClose.start();
        else
            timerAutoClose.stop();
        break;
    case TDisplayOption::doAutoCloseDuration: {
        // A new duration restarts the countdown.
        const bool running = timerAutoClose.isActive();
        timerAutoClose.stop();
        // QTimer takes an int, so larger values are capped: 3000000000 becomes 2147483647.
        timerAutoClose.setInterval(
            static_cast<int>(std::min<std::uint32_t>(fOptions->AutoCloseDurationMSec(), INT32_MAX)));
        if (running)
            timerAutoClose.start();
        break;
    }
    }
}

// Adds up the buttons that aren't hidden, each 22 wide plus 4 on both sides. All four give 120;
// without the more and info buttons it is 60. It uses isHidden because isVisible is also false
// while the window itself isn't shown yet, which would make the bar 0 wide during construction.
void TFrameFloatCustom::ResizeButtonBar() {
    int width = 0;
    for (QToolButton* button : {btnFrameMore, btnFrameInfo, btnFrameSize, btnClose})
        if (!button->isHidden())
            width += button->width() + button->contentsMargins().left() + button->contentsMargins().right();
    layoutButtons->setFixedWidth(width);
}

// Lays squares on the corners and strips between them, without overlap. At 380 x 396 the top strip
// starts at x = 12 and is 356 wide, and the left one is 372 high. Raising keeps the handles above
// the card, so that they get the mouse first.
void TFrameFloatCustom::PlaceHandles() {
    const int w = width(), h = height(), t = cHandleThickness;
    const struct {
        QWidget* Handle;
        QRect Rect;
    } places[] = {{layoutSizeTopLeft, QRect(0, 0, t, t)},
                  {layoutSizeTop, QRect(t, 0, w - 2 * t, t)},
                  {layoutSizeTopRight, QRect(w - t, 0, t, t)},
                  {layoutSizeLeft, QRect(0, t, t, h - 2 * t)},
                  {layoutSizeRight, QRect(w - t, t, t, h - 2 * t)},
                  {layoutSizeBottomLeft, QRect(0, h - t, t, t)},
                  {layoutSizeBottom, QRect(t, h - t, w - 2 * t, t)},
                  {layoutSizeBottomRight, QRect(w - t, h - t, t, t)}};
    for (const auto& place : places)
        if (!place.Handle->isHidden()) {
            place.Handle->setGeometry(place.Rect);
            place.Handle->raise();
        }
}

void TFrameFloatCustom::resizeEvent(QResizeEvent* aEvent) {
    QFrame::resizeEvent(aEvent);
    // No layout moves the handles, so they must be placed again after each size change.
    PlaceHandles();
}

void TFrameFloatCustom::changeEvent(QEvent* aEvent) {
    QFrame::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        UpdateLanguage();
}

// The flag is flipped before saving, so the ini holds the new state. The height is saved as it was
// before the switch, but AfterConstruction derives the height from the flag anyway.
void TFrameFloatCustom::SizeButtonClick() {
    fMinimized = !fMinimized;
    SaveProperties();
    UpdateHeight();
}

// Watches rectTitle and the eight handles. Returning true consumes the event; other events go on
// to the base class.
bool TFrameFloatCustom::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonDblClick && aWatched == rectTitle) {
        // The double-click goes to the minimum size, 200 x 300 with the base values, and leaves
        // fMinimized alone.
        if (fOptions->CanResize())
            resize(static_cast<int>(std::lround(fMinWidth)), static_cast<int>(std::lround(fMinHeight)));
        return true;
    }
    if (aEvent->type() != QEvent::MouseButtonPress)
        return QFrame::eventFilter(aWatched, aEvent);
    auto* mouse = static_cast<QMouseEvent*>(aEvent);
    if (mouse->button() != Qt::LeftButton)
        return QFrame::eventFilter(aWatched, aEvent);
    // Relative to the pressed title bar or handle, not to the window; the host receives it in that
    // form.
    const QPointF local = mouse->position();
    if (aWatched == rectTitle) {
        if (fOptions->CanMove() && OnStartMoveSize)
            OnStartMoveSize(this, static_cast<float>(local.x()), static_cast<float>(local.y()),
                            TFrameFloatMoveType::ffmtMove);
        // Consumed even when moving is off, so the press doesn't travel on to the widgets behind.
        return true;
    }
    const struct {
        QWidget* Handle;
        TFrameFloatMoveType Type;
    } handles[] = {{layoutSizeBottomRight, TFrameFloatMoveType::ffmtBottomRight},
                   {layoutSizeBottomLeft, TFrameFloatMoveType::ffmtBottomLeft},
                   {layoutSizeBottom, TFrameFloatMoveType::ffmtBottom},
                   {layoutSizeLeft, TFrameFloatMoveType::ffmtLeft},
                   {layoutSizeRight, TFrameFloatMoveType::ffmtRight},
                   {layoutSizeTopLeft, TFrameFloatMoveType::ffmtTopLeft},
                   {layoutSizeTopRight, TFrameFloatMoveType::ffmtTopRight},
                   {layoutSizeTop, TFrameFloatMoveType::ffmtTop}};
    for (const auto& handle : handles)
        if (aWatched == handle.Handle) {
            if (fOptions->CanResize() && OnStartMoveSize)
                OnStartMoveSize(this, static_cast<float>(local.x()), static_cast<float>(local.y()),
                                handle.Type);
            return true;
        }
    return QFrame::eventFilter(aWatched, aEvent);
}

// Only the edges belonging to the handle move, and a corner takes one horizontal and one vertical
// branch. From x = 100, width 380 and minimum 200, dragging the left edge by 250 would give 350,
// but it stops at 480 - 200 = 280, leaving the width at 200.
QRect ApplyMoveSize(const TFrameFloatCustom& aFrame, TFrameFloatMoveType aMoveType, const QRect& aStart,
                    const QPoint& aDelta) {
    // Rounded up so that a fractional minimum still holds in whole pixels: 200.5 becomes 201.
    const int minW = static_cast<int>(std::ceil(aFrame.MinWidth()));
    const int minH = static_cast<int>(std::ceil(aFrame.MinHeight()));
    int left = aStart.left(), top = aStart.top();
    // Computed by hand as the edge just past the rectangle, since QRect::right and bottom lie one
    // pixel lower and the width would come out one short.
    int right = aStart.left() + aStart.width(), bottom = aStart.top() + aStart.height();
    using M = TFrameFloatMoveType;
    if (aMoveType == M::ffmtMove)
        return aStart.translated(aDelta);
    if (aMoveType == M::ffmtLeft || aMoveType == M::ffmtTopLeft || aMoveType == M::ffmtBottomLeft)
        left = std::min(left + aDelta.x(), right - minW);
    if (aMoveType == M::ffmtRight || aMoveType == M::ffmtTopRight || aMoveType == M::ffmtBottomRight)
        right = std::max(right + aDelta.x(), left + minW);
    if (aMoveType == M::ffmtTop || aMoveType == M::ffmtTopLeft || aMoveType == M::ffmtTopRight)
        top = std::min(top + aDelta.y(), bottom - minH);
    // A start below the minimum grows at once: a minimised window 200 high, with a minimum of 300,
    // becomes 300 on the first drag of its bottom edge.
    if (aMoveType == M::ffmtBottom || aMoveType == M::ffmtBottomLeft || aMoveType == M::ffmtBottomRight)
        bottom = std::max(bottom + aDelta.y(), top + minH);
    return QRect(left, top, right - left, bottom - top);
}

// Returns a copy, so a window that adds or removes list entries while being updated doesn't
// disturb the caller's loop. The raw pointers hold only until a window is freed. Entries that
// turned null are skipped here but stay in fItems.
std::vector<TFrameFloatCustom*> TFloatingFrameList::Alive() const {
    std::vector<TFrameFloatCustom*> result;
    for (const auto& item : fItems)
        if (item)
            result.push_back(item.data());
    return result;
}

// Takes out every entry for this window, also when it was added twice, and doesn't free it. An
// unknown window changes nothing.
void TFloatingFrameList::Remove(TFrameFloatCustom* aFrame) {
    fItems.erase(std::remove(fItems.begin(), fItems.end(), aFrame), fItems.end());
}

void TFloatingFrameList::UpdateLanguage() {
    for (TFrameFloatCustom* frame : Alive())
        frame->UpdateLanguage();
}

void TFloatingFrameList::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    for (TFrameFloatCustom* frame : Alive())
        frame->UpdateUnitsAndFormats(aUnitsAndFormats);
}
