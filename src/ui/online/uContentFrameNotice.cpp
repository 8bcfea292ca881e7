/*
 * Builds the side panel of one notice and fills it from what the lookup returns for the panel's
 * marker. The constructor only lays out the widgets and hides the body parts. Display() then asks
 * CurrentNotice() for the notice, copies its texts into the labels and shows the parts again, so
 * the hash is all that stays of a notice between two calls. A language change goes through
 * Display() too, while a changed marker image touches just the header picture. The default lookup
 * is shared by the whole process and has to be set before the panels that need it are made.
 */
#include "uContentFrameNotice.h"

#include "uContentFrameFactory.h"
#include "uContentFrameParts.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uFrameInfobox_NtMDetails.h"
#include "uGeneralSettings.h"
#include "uHTMLText.h"
#include "uMaritimeConverters.h"
#include "uNotices.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Created on first use, so it can be set at any point of the program's start. Until then it is
// empty, and panels made with it fall back on the marker's own item.
TContentFrameNotice::TNoticeLookup& DefaultLookup() {
    static TContentFrameNotice::TNoticeLookup lookup;
    return lookup;
}

// The mask and the language both come from the settings once those exist; before that, degrees and
// minutes in the program language are used. aLatitude only picks the mask, the value itself is
// passed on unchanged.
QString Coordinate(double aValue, bool aLatitude) {
    TMask mask = aLatitude ? TMask::DDMMm : TMask::DDDMMm;
    TLanguage language = ProgramLanguage();
    if (Settings && Settings->GeneralSettings()) {
        mask = aLatitude ? Settings->GeneralSettings()->FormatLatitude()
                         : Settings->GeneralSettings()->FormatLongitude();
        language = Settings->GeneralSettings()->Language();
    }
    int code = 0;
    return ValueToStringEx(aValue, mask, language, code, true);
}

} // namespace

// Reaches only panels constructed afterwards: each one copies the lookup into fNoticeLookup, and
// those already open keep their copy.
void TContentFrameNotice::SetDefaultNoticeLookup(TNoticeLookup aValue) {
    DefaultLookup() = std::move(aValue);
}

TContentFrameNotice::TContentFrameNotice(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker), fNoticeLookup(DefaultLookup()) {
    setObjectName(QStringLiteral("ContentFrameNotice"));
    // Relies on the base class having given layoutContent a QVBoxLayout. The cast is not checked
    // at run time, so another kind of layout there must be followed here.
    auto* content = static_cast<QVBoxLayout*>(layoutContent->layout());

    layoutNoticeTitle = new QWidget(layoutContent);
    auto* titleLayout = new QVBoxLayout(layoutNoticeTitle);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    rectNoticeTitle = new QFrame(layoutNoticeTitle);
    rectNoticeTitle->setObjectName(QStringLiteral("rectNoticeTitle"));
    // The object name in the selector keeps the background on this frame; a bare rule would pass
    // on to the labels inside it.
    rectNoticeTitle->setStyleSheet(QStringLiteral("QFrame#rectNoticeTitle { background: %1; }")
                                       .arg(CssColor(TPalette::NoticeTitleFill)));
    auto* title = new QHBoxLayout(rectNoticeTitle);
    title->setContentsMargins(8, 6, 8, 6);
    imgHeader = new QLabel(rectNoticeTitle);
    imgHeader->setFixedSize(32, 32);
    imgHeader->setScaledContents(true);
    lblNoticeTitle = new QLabel(rectNoticeTitle);
    lblNoticeTitle->setWordWrap(true);
    // A QLabel otherwise guesses the format, and a notice name that looks like markup would be
    // rendered as rich text.
    lblNoticeTitle->setTextFormat(Qt::PlainText);
    lblNoticeTitle->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: %1;")
                                      .arg(CssColor(TPalette::NoticeHeadingText)));
    title->addWidget(imgHeader);
    title->addWidget(lblNoticeTitle, 1);
    titleLayout->addWidget(rectNoticeTitle);
    content->addWidget(layoutNoticeTitle);

    layoutCategory = new QWidget(layoutContent);
    auto* categoryLayout = new QHBoxLayout(layoutCategory);
    categoryLayout->setContentsMargins(8, 4, 8, 4);
    rectCategory = new QFrame(layoutCategory);
    rectCategory->setObjectName(QStringLiteral("rectCategory"));
    rectCategory->setStyleSheet(QStringLiteral("QFrame#rectCategory { background: %1; }")
                                    .arg(CssColor(TPalette::NoticeCategoryFill)));
    auto* category = new QHBoxLayout(rectCategory);
    category->setContentsMargins(6, 2, 6, 2);
    lblCategory = new QLabel(rectCategory);
    lblCategory->setTextFormat(Qt::PlainText);
    lblCategory->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::White)));
    category->addWidget(lblCategory);
    categoryLayout->addWidget(rectCategory);
    categoryLayout->addStretch(1);
    content->addWidget(layoutCategory);

    ScrollBox = new QScrollArea(layoutContent);
    // The text takes the width of the viewport and wraps there, which is why no horizontal scroll
    // bar is needed.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    lblNotice = new THTMLText;
    lblNotice->setContentsMargins(8, 4, 8, 4);
    lblNotice->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    lblNotice->setWordWrap(true);
    lblNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setWidget(lblNotice);
    content->addWidget(ScrollBox, 1);

    lblReference = new QLabel(layoutContent);
    lblReference->setTextFormat(Qt::PlainText);
    lblReference->setContentsMargins(8, 2, 8, 2);
    lblReference->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    content->addWidget(lblReference);

    layoutPosition = new QWidget(layoutContent);
    auto* position = new QHBoxLayout(layoutPosition);
    position->setContentsMargins(8, 2, 8, 8);
    lblLat = new QLabel(layoutPosition);
    lblLng = new QLabel(layoutPosition);
    position->addWidget(lblLat);
    position->addWidget(lblLng);
    position->addStretch(1);
    content->addWidget(layoutPosition);

    // The title stays visible while the rest waits for Display() to find a notice. The casts give
    // the braced list one element type, without which the loop does not compile.
    for (QWidget* part : {static_cast<QWidget*>(ScrollBox), layoutCategory,
                          static_cast<QWidget*>(lblReference), layoutPosition})
        part->hide();
}

// A lookup that is set has the last word: when it returns null, the marker's item is not tried.
// Without one, an item that is no TNotice gives null through the dynamic_cast.
const TNotice* TContentFrameNotice::CurrentNotice() const {
    const TECShapeMarker* marker = Marker();
    if (!marker)
        return nullptr;
    if (fNoticeLookup)
        return fNoticeLookup(marker);
    return dynamic_cast<const TNotice*>(marker->getItem());
}

void TContentFrameNotice::SetRouteSelectionMode(bool aValue) {
    fRouteSelectionMode = aValue;
    if (btnRoute)
        btnRoute->setVisible(!aValue);
}

void TContentFrameNotice::Display() {
    TCustomContentMarkerFrame::Display();
    // Hidden before the lookup, so that a marker whose notice is gone does not go on showing the
    // previous texts. On that early return fNoticeHashMD5 keeps the last notice shown.
    for (QWidget* part : {static_cast<QWidget*>(ScrollBox), layoutCategory,
                          static_cast<QWidget*>(lblReference), layoutPosition})
        part->hide();
    const TNotice* notice = CurrentNotice();
    if (!notice)
        return;
    fNoticeHashMD5 = notice->HashMD5();
    // Painting is held back while the labels change one by one. Every path from here must reach
    // the matching call at the end, or the panel stops repainting.
    setUpdatesEnabled(false);
    lblNoticeTitle->setText(notice->Name());
    lblCategory->setText(TFrameInfobox_NtMDetails::CategoryText(notice->Category()));
    // The server's HTML: plain formatting and http, https and mailto links only.
    lblNotice->SetHTML(SanitizeHTML(notice->Note()));
    lblReference->setText(Format(InlineText(QStringLiteral("Ref.: %s")), {notice->Address()}));
    lblLat->setText(Coordinate(notice->Lat(), true));
    lblLng->setText(Coordinate(notice->Lng(), false));
    const TECShapeMarker* marker = Marker();
    if (marker && !marker->Graphic().isNull())
        ShowMarkerPicture(imgHeader, marker);
    else
        imgHeader->setPixmap(QPixmap());
    // Shown only after all texts are set, the reverse of the hiding at the top.
    for (QWidget* part : {static_cast<QWidget*>(ScrollBox), layoutCategory,
                          static_cast<QWidget*>(lblReference), layoutPosition})
        part->show();
    setUpdatesEnabled(true);
}

// The category, the reference and the coordinates are turned into text when they are filled in, so
// a new language needs them all made again.
void TContentFrameNotice::UpdateLanguage() {
    TCustomContentMarkerFrame::UpdateLanguage();
    Display();
}

// Unlike Display(), a null graphic leaves the present header picture standing.
void TContentFrameNotice::MarkerImageChanged() {
    TCustomContentMarkerFrame::MarkerImageChanged();
    const TECShapeMarker* marker = Marker();
    if (marker && !marker->Graphic().isNull())
        ShowMarkerPicture(imgHeader, marker);
}

void RegisterNoticePanel() {
    // Has to come first, since the next statement goes through the ContentFrameFactory pointer.
    InitializeContentFrameFactory();
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkNotice,
                                             [](QWidget* aOwner, TECShapeMarker* aMarker) {
                                                 auto* panel = new TContentFrameNotice(aOwner, aMarker);
                                                 panel->AfterConstruction();
                                                 // The cast fixes the lambda's return type as the
                                                 // base class pointer.
                                                 return static_cast<TCustomContentMarkerFrame*>(panel);
                                             });
}
