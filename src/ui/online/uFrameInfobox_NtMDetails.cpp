/*
 * Fills the popup box of a notice and then fits the height of the box to the text.
 * _DisplayContent() gets the notice through the lookup, sets the labels, and starts a one-shot
 * timer. DnTimerLayoutFix() measures the wrapped text when that timer fires and fixes the heights
 * of the scroll box, the body and the whole box. The clipboard text is read back from the labels,
 * so it follows what was last displayed and not the notice itself.
 */
#include "uFrameInfobox_NtMDetails.h"

#include "uDM_Language.h"
#include "uDateTime.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uHTMLText.h"
#include "uMaritimeConverters.h"
#include "uNoticesImport.h"
#include "uPalette.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uVersionInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString cDash = QStringLiteral("-");

// Without settings the fallback is degrees and minutes in the program language, so a position can
// be shown before they are loaded.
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

// isHidden() is true only for a widget hidden itself. A part of a box that is not on screen yet
// still counts with its height, which isVisible() would miss.
int HeightOf(const QWidget* aWidget) {
    return aWidget->isHidden() ? 0 : aWidget->sizeHint().height();
}

} // namespace

TFrameInfobox_NtMDetails::TFrameInfobox_NtMDetails(QWidget* aOwner) : TFrameInfoboxCustom(aOwner) {
    resize(448, 360);
    btnRoute = new QToolButton(rectTop);
    btnRoute->setFixedSize(34, 28);
    btnRoute->setAutoRaise(true);
    btnRoute->setProperty("styleLookup", QStringLiteral("pro_mainbutton3"));
    btnRoute->setToolTip(InlineText(QStringLiteral("Route")));
    btnRoute->setCursor(Qt::PointingHandCursor);
    btnRoute->setText(QStringLiteral("\u21AA"));
    // Puts the button in front of what the base class placed in the title row, and depends on that
    // row being a QHBoxLayout.
    static_cast<QHBoxLayout*>(rectTop->layout())->insertWidget(0, btnRoute);

    bodyWidget = new QWidget(rectInfoBox);
    auto* body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    layoutCategory = new QWidget(bodyWidget);
    auto* category = new QHBoxLayout(layoutCategory);
    category->setContentsMargins(8, 2, 8, 2);
    lblCategory = new QLabel(cDash, layoutCategory);
    lblCategory->setStyleSheet(
        QStringLiteral("color: %1; background: %2; padding: 2px 6px; font-weight: bold;")
            .arg(CssColor(TPalette::White), CssColor(TPalette::NoticeCategoryFill)));
    category->addWidget(lblCategory);
    category->addStretch(1);
    body->addWidget(layoutCategory);

    ScrollBox = new QScrollArea(bodyWidget);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent until setWidget() below passes it to the scroll area, which owns it from then
    // on.
    lblNotice = new THTMLText;
    lblNotice->setContentsMargins(8, 4, 8, 4);
    lblNotice->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    lblNotice->setWordWrap(true);
    lblNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotice->SetHTML(cDash);
    ScrollBox->setWidget(lblNotice);
    body->addWidget(ScrollBox);

    layoutPosition = new QWidget(bodyWidget);
    auto* position = new QHBoxLayout(layoutPosition);
    position->setContentsMargins(8, 2, 8, 2);
    lblLat = new QLabel(cDash, layoutPosition);
    lblLng = new QLabel(QString(), layoutPosition);
    position->addWidget(lblLat);
    position->addWidget(lblLng);
    position->addStretch(1);
    body->addWidget(layoutPosition);

    lblAddress = new QLabel(cDash, bodyWidget);
    lblAddress->setContentsMargins(8, 2, 8, 4);
    lblAddress->setStyleSheet(QStringLiteral("color: %1; border-top: 1px solid %2;")
                                  .arg(CssColor(TPalette::TitleText), CssColor(TPalette::AddressDivider)));
    body->addWidget(lblAddress);
    layoutBody->addWidget(bodyWidget);
    // Takes up any height left over, so the body stays at the top of the box.
    layoutBody->addStretch(1);
    SetTitle(cDash);

    // The measuring waits for the event loop, when the layouts have had a chance to settle after
    // the change of texts.
    fLayoutFixTimer.setSingleShot(true);
    fLayoutFixTimer.setInterval(1);
    connect(&fLayoutFixTimer, &QTimer::timeout, this, [this] { DnTimerLayoutFix(); });
    connect(btnRoute, &QToolButton::clicked, this, [this] {
        // The handler receives null when the item is not a shape marker. The box closes with or
        // without a handler.
        if (OnRoute)
            OnRoute(this, dynamic_cast<TECShapeMarker*>(Item()));
        HideBox();
    });
}

void TFrameInfobox_NtMDetails::SetEnableAddToRoute(bool aValue) {
    SetRouteButtonAddMode(btnRoute, fRouteImageIndex, aValue);
}

void TFrameInfobox_NtMDetails::SetEnableRouteRequest(bool aValue) {
    EnableRouteButton(btnRoute, fRouteImageIndex, aValue);
}

QString TFrameInfobox_NtMDetails::CategoryText(const QString& aCategory) {
    // The stored category is first mapped by the import's own rule and the outcome is then
    // translated. It is static so that the side panel can show the same wording; the rows of the
    // notices list show the stored text instead.
    return InlineText(TNoticesImport::CategoryOf(aCategory));
}

// Returns the number of characters shown, roughly: the translated category, the name, the address
// without its prefix, and the note with its markup. Lengths of 10, 20, 5 and 200 give 235. Without
// a notice it is the length of the replacement title.
int TFrameInfobox_NtMDetails::_DisplayContent() {
    int count = 0;
    SetHasMore(false);
    SetHasClose(true);
    SetHasCopyToClipboard(true);
    // No lookup and a lookup that finds nothing end the same way, in the branch without
    // information.
    const TNotice* notice = fNoticeLookup ? fNoticeLookup(CurrentItem().get()) : nullptr;
    if (notice) {
        fNoticeHashMD5 = notice->HashMD5();
        // The title bar keeps its present colour when the notice belongs to no list or the list
        // has no cluster settings.
        if (notice->ParentList() && notice->ParentList()->ClusterSettings())
            SetTitleBarColor(QColor::fromRgba(notice->ParentList()->ClusterSettings()->Color));
        const QString category = CategoryText(notice->Category());
        const QString address = Format(InlineText(QStringLiteral("Ref.: %s")), {notice->Address()});
        lblCategory->setText(category);
        SetTitle(notice->Name());
        lblAddress->setText(address);
        lblLat->setText(Coordinate(notice->Lat(), true));
        lblLng->setText(Coordinate(notice->Lng(), false));
        // The server's HTML: plain formatting and http, https and mailto links only.
        lblNotice->SetHTML(SanitizeHTML(notice->Note()));
        bodyWidget->show();
        count += static_cast<int>(category.size() + notice->Name().size() + notice->Address().size() +
                                  notice->Note().size());
    } else {
        // Cleared so that the hash does not go on naming a notice that is no longer displayed.
        fNoticeHashMD5.clear();
        const QString none = InlineText(QStringLiteral("Geen informatie beschikbaar"));
        SetTitle(none);
        count += static_cast<int>(none.size());
        bodyWidget->hide();
    }
    // Leaves room at the bottom for btnMore when that button exists and is not hidden.
    layoutBody->setContentsMargins(0, 0, 0, btnMore && !btnMore->isHidden() ? btnMore->height() : 0);
    // Starting afresh merges several displays in quick succession into one measuring.
    fLayoutFixTimer.stop();
    fLayoutFixTimer.start();
    return count;
}

void TFrameInfobox_NtMDetails::DnTimerLayoutFix() {
    fLayoutFixTimer.stop();
    const QMargins margins = lblNotice->contentsMargins();
    // The margins are taken off and added again on the next line, so the limit of 1 applies to the
    // text alone. With margins of 8 on both sides, a viewport of 430 is measured at 430, but one
    // of 10 at 17.
    const int width = std::max(1, ScrollBox->viewport()->width() - margins.left() - margins.right());
    const int h = lblNotice->heightForWidth(width + margins.left() + margins.right());
    // heightForWidth() gives -1 for a widget whose height does not depend on its width; the size
    // hint then serves.
    const int text = (h > 0 ? h : lblNotice->sizeHint().height());
    ScrollBox->setFixedHeight(std::max(text, cMinBodyHeight) + 12);
    const int top = layoutTop ? layoutTop->height() : 0;
    // A plain sum of the parts without the spacing between them, used as a lower bound for the
    // height at the end.
    const int parts = top + HeightOf(layoutCategory) + HeightOf(lblAddress) + HeightOf(layoutPosition) +
                      std::max(text, cMinBodyHeight) + 12;
    // The parts with the spacing and margins of their layouts.
    bodyWidget->layout()->invalidate();
    // The scroll box has just got a new fixed height, so the layout's cached sizes had to be
    // dropped before asking for this one.
    const int body = bodyWidget->isHidden() ? 0 : bodyWidget->layout()->totalMinimumSize().height();
    bodyWidget->setFixedHeight(body);
    // What the box needs around title and body. A height of 360 with an inner frame of 350,
    // margins of 1 and 1 and a spacing of 4 gives 10 + 2 + 4 = 16.
    const int frame = height() - rectInfoBox->height() + rectInfoBox->layout()->contentsMargins().top() +
                      rectInfoBox->layout()->contentsMargins().bottom() + rectInfoBox->layout()->spacing();
    setFixedHeight(std::max(parts, top + body + frame));
}

QVariant TFrameInfobox_NtMDetails::GetClipboardContent() const {
    QString body = lblNotice->HTML();
    // Compiled once and kept. It matches <br>, <br/> and <BR /> alike, so two such breaks in a
    // note give three lines.
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"),
                                       QRegularExpression::CaseInsensitiveOption);
    body.replace(br, QStringLiteral("\r\n"));
    QTextDocument plain;
    plain.setHtml(body.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
    // The captions are padded to the same length so that the colons line up in a fixed-width font;
    // a translation should keep that.
    const QStringList lines = {
        lblTitle->text().toUpper(),
        Format(InlineText(QStringLiteral("Bron     : %s - Quillmeres (%s)")),
               {GetDateStr(NowLocal(), TLanguageHelper::AsISO(ProgramLanguage())), GetCurrentEdition()}),
        Format(InlineText(QStringLiteral("Categorie: %s")), {lblCategory->text()}),
        Format(InlineText(QStringLiteral("Adres    : %s")), {lblAddress->text()}),
        Format(InlineText(QStringLiteral("Position : %s %s")), {lblLat->text(), lblLng->text()}),
        InlineText(QStringLiteral("Bericht:")),
        body,
    };
    // The two line ends close the last line and leave one blank line after it, which separates
    // notices pasted one after another.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
}
