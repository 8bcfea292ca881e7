/*
 * Shows one product as a card and walks it through its request. SetCatalogItem starts it,
 * RetrieveItem asks whether the webshop can be reached, AvailabilityAnswered asks for the details,
 * and CallBack_RetrieveItem stores them and lets Display fill the labels. tcCatalogItem shows the
 * page that fits the state: ready, updating, no content or no internet. Both answers watch
 * fRequest through a weak pointer, so replacing or resetting it drops those still under way.
 * Description links and the product address go through IsWebAddress before they are opened.
 */
#include "uFrameFloat_NautiloftCatalogItem.h"

#include "uCatalogItemDetails.h"
#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uHTMLText.h"
#include "uLogging.h"
#include "uNautiloftTypes.h"
#include "uPalette.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Joins ten points, alternately on the outer and inner radius, 36 degrees apart. The first lies at
// 90 degrees, and since y grows downwards on screen the sine is subtracted, which puts that tip at
// the top. A box 20 wide gives radii 10 and 4.5, with the first point 10 above the centre.
QPainterPath StarPath(const QRectF& aBox) {
    QPainterPath path;
    const QPointF centre = aBox.center();
    const double outer = aBox.width() / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Strict parsing refuses a malformed address instead of repairing it. The host is required as
// well, so a bare scheme with a path does not pass.
bool IsWebAddress(const QString& aURL) {
    const QUrl url(aURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The shop's HTML with only http(s) links left as links: a link to anything else keeps its
// text but loses its address.
QString WebOnlyHTML(const QString& aHTML) {
    // The pattern matches an anchor whose sole attribute is a double-quoted href, so this step
    // relies on SanitizeHTML leaving links in that form.
    QString html = SanitizeHTML(aHTML);
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    auto it = link.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += html.mid(last, match.capturedStart() - last);
        const QString address = match.captured(1);
        // In HTML an ampersand inside an attribute is written escaped, so it is turned back for
        // the check: ?a=1&amp;b=2 is judged as ?a=1&b=2. The result keeps the escaped form.
        QString plain = address;
        plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // An anchor without an address still pairs with the closing tag that is copied later, so
        // the markup stays balanced.
        result += IsWebAddress(plain) ? match.captured(0) : QStringLiteral("<a>");
        last = match.capturedEnd();
    }
    // Copies what follows the last link; without links last is still 0 and the whole text is
    // taken.
    result += html.mid(last);
    return result;
}

} // namespace

TRatingStars::TRatingStars(QWidget* aParent) : QWidget(aParent) {
    setFixedSize(sizeHint());
}

// The clamp keeps the value within the five stars that are drawn, whatever the shop's rating works
// out to.
void TRatingStars::SetValue(double aValue) {
    fValue = std::clamp(aValue, 0.0, 5.0);
    update();
}

void TRatingStars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = height();
    for (int i = 0; i < 5; ++i) {
        // Each star gets a square cell as high as the widget, less one pixel on every side so the
        // outline is not cut off: at height 22 the box is 20 wide.
        const QRectF box(i * size + 1, 1, size - 2, size - 2);
        const QPainterPath star = StarPath(box);
        painter.setPen(QPen(TPalette::Border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(star);
        // The share of star i that is filled: with a value of 3.5 stars 0 to 2 get 1, star 3 gets
        // 0.5 and star 4 gets 0.
        const double fill = std::clamp(fValue - i, 0.0, 1.0);
        if (fill <= 0)
            continue;
        // The active part: fill and stroke in the shop's blue.
        painter.save();
        // Clipping to the left part of the box gives partial stars, while the grey outline drawn
        // first stays visible on the rest. Save and restore keep the clip from reaching the next
        // star.
        painter.setClipRect(QRectF(box.left(), box.top(), box.width() * fill, box.height()));
        painter.setPen(QPen(ActiveColor(), 1));
        painter.setBrush(ActiveColor());
        painter.drawPath(star);
        painter.restore();
    }
}

TFrameFloat_NautiloftCatalogItem::TFrameFloat_NautiloftCatalogItem(QWidget* aOwner, const QString& aName,
                                                                   const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(QStringLiteral("Nautiloft"));
    Image1 = new QLabel(rectTitle);
    if (const QImage icon(QStringLiteral(":/nautiloft")); !icon.isNull())
        Image1->setPixmap(QPixmap::fromImage(icon.scaledToHeight(20, Qt::SmoothTransformation)));
    if (auto* title = qobject_cast<QBoxLayout*>(rectTitle->layout()))
        title->insertWidget(0, Image1);

    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(0, 0, 0, 0);
    tcCatalogItem = new QStackedWidget(tiFullSize);
    page->addWidget(tcCatalogItem);

    tiCatalogItem_Ready = new QWidget(tcCatalogItem);
    auto* ready = new QVBoxLayout(tiCatalogItem_Ready);
    ready->setContentsMargins(0, 0, 0, 0);
    sbCatalogItem = new QScrollArea(tiCatalogItem_Ready);
    sbCatalogItem->setFrameShape(QFrame::NoFrame);
    sbCatalogItem->setWidgetResizable(true);
    auto* content = new QWidget(sbCatalogItem);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(10, 6, 10, 6);
    body->setSpacing(6);
    layoutItemTitle = new QWidget(content);
    auto* titleRow = new QHBoxLayout(layoutItemTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    lblItemTitle = new QLabel(layoutItemTitle);
    // Plain text keeps a name that contains markup from being interpreted, which a QLabel would
    // otherwise do by itself.
    lblItemTitle->setTextFormat(Qt::PlainText);
    lblItemTitle->setWordWrap(true);
    lblItemTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    // A QLabel has no clicked signal, so the title and the picture report their clicks through
    // eventFilter.
    lblItemTitle->installEventFilter(this);
    titleRow->addWidget(lblItemTitle);
    body->addWidget(layoutItemTitle);
    lblItemDescription = new QLabel(content);
    lblItemDescription->setTextFormat(Qt::RichText);
    lblItemDescription->setWordWrap(true);
    // With this off Qt emits linkActivated instead of opening the link itself, so the handler
    // below can check the address once more at the click.
    lblItemDescription->setOpenExternalLinks(false);
    lblItemDescription->setContentsMargins(0, 4, 0, 4);
    connect(lblItemDescription, &QLabel::linkActivated, this, [](const QString& aLink) {
        if (IsWebAddress(aLink))
            TConnectivityUtils::OpenURL(aLink);
        else
            LogWarning(QStringLiteral("TFrameFloat_NautiloftCatalogItem - link not opened: %1").arg(aLink));
    });
    body->addWidget(lblItemDescription);
    layoutPrice = new QWidget(content);
    auto* priceRow = new QHBoxLayout(layoutPrice);
    priceRow->setContentsMargins(0, 0, 0, 0);
    lblPrice = new QLabel(layoutPrice);
    lblPrice->setTextFormat(Qt::PlainText);
    lblPrice->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    Rating = new TRatingStars(layoutPrice);
    priceRow->addWidget(lblPrice, 1);
    priceRow->addWidget(Rating);
    body->addWidget(layoutPrice);
    imgDetails = new QLabel(content);
    imgDetails->setAlignment(Qt::AlignCenter);
    imgDetails->setContentsMargins(0, 4, 0, 4);
    imgDetails->setCursor(Qt::PointingHandCursor);
    imgDetails->installEventFilter(this);
    body->addWidget(imgDetails);
    layoutGotoNautiloft = new QWidget(content);
    auto* order = new QHBoxLayout(layoutGotoNautiloft);
    order->setContentsMargins(0, 0, 0, 0);
    btnGotoNautiloft = new QPushButton(layoutGotoNautiloft);
    btnGotoNautiloft->setProperty("styleLookup", QStringLiteral("pro_btnroundrect_green"));
    btnGotoNautiloft->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                                   "none; border-radius: 14px; padding: 6px 16px; }")
                                        .arg(CssColor(TPalette::NautiloftFill)));
    order->addStretch(1);
    order->addWidget(btnGotoNautiloft);
    order->addStretch(1);
    body->addWidget(layoutGotoNautiloft);
    body->addStretch(1);
    sbCatalogItem->setWidget(content);
    ready->addWidget(sbCatalogItem);
    tcCatalogItem->addWidget(tiCatalogItem_Ready);

    // Takes the two members by reference, so one call creates a message page and its label and
    // fills both pointers.
    const auto messageTab = [this](QWidget*& aTab, QLabel*& aLabel) {
        aTab = new QWidget(tcCatalogItem);
        auto* layout = new QVBoxLayout(aTab);
        aLabel = new QLabel(aTab);
        aLabel->setTextFormat(Qt::PlainText);
        aLabel->setAlignment(Qt::AlignCenter);
        aLabel->setWordWrap(true);
        layout->addWidget(aLabel);
        tcCatalogItem->addWidget(aTab);
    };
    messageTab(tiCatalogItem_IsUpdating, lblCatalogItem_IsUpdating);
    messageTab(tiCatalogItem_NoContent, lblCatalogItem_NoContent);
    messageTab(tiCatalogItem_NoInternet, lblCatalogItem_NoInternet);
    // Has to come after the button and the three message labels are made, since it writes to them
    // without a null check.
    TranslateTexts();

    connect(btnGotoNautiloft, &QPushButton::clicked, this, [this] { GotoNautiloft(); });
    ShowImage = ShowImageDialog;
    tcCatalogItem->setCurrentWidget(tiCatalogItem_NoContent);
}

TFrameFloat_NautiloftCatalogItem::~TFrameFloat_NautiloftCatalogItem() {
    // The answers' weak pointers expire here, before the base class is torn down.
    fRequest.reset();
}

void TFrameFloat_NautiloftCatalogItem::TranslateTexts() {
    btnGotoNautiloft->setText(InlineText(QStringLiteral("Bestel bij Nautiloft")));
    lblCatalogItem_IsUpdating->setText(InlineText(QStringLiteral("Gegevens worden opgehaald")));
    lblCatalogItem_NoContent->setText(InlineText(QStringLiteral("Geen gegevens gevonden")));
    lblCatalogItem_NoInternet->setText(InlineText(QStringLiteral("Geen internet beschikbaar")));
}

void TFrameFloat_NautiloftCatalogItem::UpdateLanguage() {
    TFrameFloatCustom::UpdateLanguage();
    TranslateTexts();
    // The price line can hold translated words, so it is built again in the new language.
    Display();
}

void TFrameFloat_NautiloftCatalogItem::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    // Set after the base call so that these values stand; CalcHeight uses fMinWidth as its lower
    // bound.
    fMinWidth = 400;
    fMinHeight = 500;
}

void TFrameFloat_NautiloftCatalogItem::InitializeMove() {
    TFrameFloatCustom::InitializeMove();
    // The contents are not repainted during a move. FinalizeMove must follow, or the card stays
    // frozen.
    tcCatalogItem->setUpdatesEnabled(false);
}

void TFrameFloat_NautiloftCatalogItem::FinalizeMove() {
    TFrameFloatCustom::FinalizeMove();
    tcCatalogItem->setUpdatesEnabled(true);
}

void TFrameFloat_NautiloftCatalogItem::SetCatalogItem(TCatalogItem* aItem) {
    // The token is replaced before RetrieveItem takes its weak pointer, so the new request watches
    // the new token. Its int value is never read; what counts is whether it still exists. A null
    // item skips the webshop and empties the card at once.
    fCatalogItem = aItem;
    // A new product: an answer still on its way for the previous one is not wanted.
    fRequest = std::make_shared<int>(0);
    if (aItem)
        RetrieveItem(aItem);
    else
        CallBack_RetrieveItem(nullptr);
}

void TFrameFloat_NautiloftCatalogItem::RetrieveItem(TCatalogItem* aItem) {
    if (!aItem)
        return;
    // Without a facade nothing can be fetched, and the card shows the same page as for a webshop
    // out of reach.
    if (!fNautiloft) {
        tcCatalogItem->setCurrentWidget(tiCatalogItem_NoInternet);
        return;
    }
    // The card shows that the details are on their way while the webshop is asked whether it
    // can be reached; an answer about an earlier product is not wanted.
    tcCatalogItem->setCurrentWidget(tiCatalogItem_IsUpdating);
    // The ID is captured by value, so the answer does not depend on aItem still existing. The
    // token is tested before this is used: it goes with the card, so an expired one also covers a
    // card that is gone.
    fNautiloft->RequestAvailable(
        this, [this, id = aItem->ID(), request = std::weak_ptr<int>(fRequest)](bool aAvailable) {
            if (!request.expired())
                AvailabilityAnswered(id, aAvailable);
        });
}

void TFrameFloat_NautiloftCatalogItem::AvailabilityAnswered(const QString& aID, bool aAvailable) {
    // The facade is tested again because SetNautiloft may have cleared it while the answer was on
    // its way.
    if (!fNautiloft || !aAvailable) {
        tcCatalogItem->setCurrentWidget(tiCatalogItem_NoInternet);
        return;
    }
    fNautiloft->GetItemDetails(
        aID, [card = QPointer<TFrameFloat_NautiloftCatalogItem>(this),
              request = std::weak_ptr<int>(fRequest)](std::shared_ptr<TCatalogItemDetails> aDetails) {
            if (card && !request.expired())
                card->CallBack_RetrieveItem(std::move(aDetails));
        });
}

void TFrameFloat_NautiloftCatalogItem::CallBack_RetrieveItem(
    std::shared_ptr<TCatalogItemDetails> aItemDetails) {
    // Null details are a valid answer: Display then empties the card and shows the no content
    // page.
    fItemDetails = std::move(aItemDetails);
    Display();
}

// QString::number always writes a point, which is then replaced by the program's separator, or
// kept as a point if none is set. With a comma, a price of 12.5 and a list price of 15 give "Van €
// 15,00 voor € 12,50". A list price equal to or below the price is left out.
QString TFrameFloat_NautiloftCatalogItem::PriceText(double aPrice, double aListPrice) {
    const QChar separator = ProgramFormatSettings().DecimalSeparator.isNull()
                                ? QLatin1Char('.')
                                : ProgramFormatSettings().DecimalSeparator;
    const auto money = [separator](double aValue) {
        return QStringLiteral("\u20AC ") +
               QString::number(aValue, 'f', 2).replace(QLatin1Char('.'), separator);
    };
    if (aListPrice > aPrice)
        return Format(InlineText(QStringLiteral("Van %s voor %s")), {money(aListPrice), money(aPrice)});
    return money(aPrice);
}

// Ratings run to 10 and stars to 5, hence the halving: a total of 27 over 3 ratings gives 9 on
// average and 4.5 stars. The cast comes before the division so the fraction is kept, and a count
// of 0 gives 0 instead of dividing by it.
double TFrameFloat_NautiloftCatalogItem::RatingValue(std::int32_t aTotal, std::int32_t aCount) {
    return aCount == 0 ? 0 : static_cast<double>(aTotal) / aCount / 2;
}

// Exactly one star stays hidden: one rating of 2 gives 1 and does not show, one rating of 3 gives
// 1.5 and does.
bool TFrameFloat_NautiloftCatalogItem::RatingVisible(std::int32_t aTotal, std::int32_t aCount) {
    return aCount != 0 && RatingValue(aTotal, aCount) > 1;
}

void TFrameFloat_NautiloftCatalogItem::Display() {
    if (fItemDetails) {
        const TCatalogItemDetails& details = *fItemDetails;
        lblItemTitle->setText(details.Name());
        fProductURL = details.URL();
        lblItemTitle->setCursor(fProductURL.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        lblItemDescription->setText(WebOnlyHTML(details.Description()));
        lblPrice->setText(PriceText(details.Price(), details.ListPrice()));
        btnGotoNautiloft->setVisible(!fProductURL.isEmpty());
        fPicture = details.Image();
        // The picture is shrunk to at most 360 wide and never enlarged: 800 becomes 360, 200 stays
        // 200. fPicture keeps the full size for the image viewer.
        imgDetails->setPixmap(fPicture.isNull()
                                  ? QPixmap()
                                  : QPixmap::fromImage(fPicture.scaledToWidth(std::min(fPicture.width(), 360),
                                                                              Qt::SmoothTransformation)));
        Rating->SetValue(RatingValue(details.TotalRating(), details.NrOfRatings()));
        Rating->setVisible(RatingVisible(details.TotalRating(), details.NrOfRatings()));
        tcCatalogItem->setCurrentWidget(tiCatalogItem_Ready);
    } else {
        lblItemTitle->clear();
        lblItemDescription->clear();
        lblPrice->clear();
        fProductURL.clear();
        fPicture = QImage();
        imgDetails->clear();
        tcCatalogItem->setCurrentWidget(tiCatalogItem_NoContent);
    }
    // Comes last because the height follows from the texts and picture just set.
    CalcHeight();
}

void TFrameFloat_NautiloftCatalogItem::CalcHeight() {
    const auto withMargins = [](QWidget* aWidget) {
        const QMargins m = aWidget->contentsMargins();
        return aWidget->sizeHint().height() + m.top() + m.bottom();
    };
    // The 20 is the body's left and right margin of 10 each. A card 400 wide measures its wrapped
    // texts at 380, and the resize below adds the 20 again.
    const int width = std::max(this->width(), static_cast<int>(fMinWidth)) - 20;
    const auto heightFor = [width](QWidget* aWidget) {
        return aWidget->hasHeightForWidth() ? aWidget->heightForWidth(width) : aWidget->sizeHint().height();
    };
    const QMargins background = rectBackground ? rectBackground->contentsMargins() : QMargins();
    double height = rectTitle->sizeHint().height() + background.top() + background.bottom() +
                    heightFor(layoutItemTitle) + heightFor(lblItemDescription) +
                    layoutPrice->sizeHint().height() + layoutGotoNautiloft->sizeHint().height() +
                    withMargins(imgDetails) + 12;
    // The listener can lower the height but not raise it: if 700 is needed and it answers 600, the
    // card becomes 600 and the scroll area reaches the rest. Leaving the value untouched changes
    // nothing.
    if (OnRequestMaxHeight) {
        double maximum = height;
        OnRequestMaxHeight(this, maximum);
        height = std::min(height, maximum);
    }
    resize(width + 20, static_cast<int>(std::lround(height)));
}

bool TFrameFloat_NautiloftCatalogItem::GotoNautiloft() {
    if (fProductURL.isEmpty())
        return false;
    // The button shows for any address that is not empty, so the kind of address is checked here,
    // before the browser is called.
    if (!IsWebAddress(fProductURL)) {
        LogWarning(QStringLiteral("TFrameFloat_NautiloftCatalogItem.GotoNautiloft - not a web address: %1")
                       .arg(fProductURL));
        return false;
    }
    return TConnectivityUtils::OpenURL(fProductURL);
}

void TFrameFloat_NautiloftCatalogItem::imgDetailsClick() {
    // ShowImage can be replaced from outside and may be empty, and calling an empty std::function
    // throws.
    if (fPicture.isNull() || !ShowImage)
        return;
    ShowImage(this, fPicture, lblItemTitle->text());
}

bool TFrameFloat_NautiloftCatalogItem::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        if (aWatched == lblItemTitle && !fProductURL.isEmpty())
            GotoNautiloft();
        else if (aWatched == imgDetails)
            imgDetailsClick();
    }
    // The click is not consumed: the base class still sees the event and decides whether it goes
    // on.
    return TFrameFloatCustom::eventFilter(aWatched, aEvent);
}

void ShowImageDialog(QWidget* aOwner, const QImage& aImage, const QString& aTitle) {
    QDialog dialog(aOwner);
    dialog.setWindowTitle(aTitle);
    auto* layout = new QVBoxLayout(&dialog);
    auto* picture = new QLabel(&dialog);
    picture->setPixmap(QPixmap::fromImage(aImage));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    // Blocks until the window is closed, while its event loop keeps delivering other events. The
    // pixmap and title were taken over before this, so aImage is not read again if the card
    // changes meanwhile.
    dialog.exec();
}
