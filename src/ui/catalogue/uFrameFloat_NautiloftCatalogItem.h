#pragma once

// The product card: a floating window over the chart with one webshop product's name,
// description (the shop's HTML, shown with its plain formatting and http(s) links only), price
// (with the former price when on offer), customer rating, picture and an order button that
// opens the product page. The chart view keeps one card, hands it the facade and then a
// product (nil when the product is hidden); the card fetches the details through the facade
// and owns the last details it received. Main thread only.

#include "uFrameFloatCustom.h"
#include "uNautiloft.h"
#include "uPalette.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// Five stars, the first Value() of them filled (halves too) in the shop's blue.
class TRatingStars : public QWidget {
public:
    explicit TRatingStars(QWidget* aParent = nullptr);
    double Value() const { return fValue; }
    void SetValue(double aValue);
    QSize sizeHint() const override { return {5 * 22, 22}; }
    // The colour of the filled stars.
    static QColor ActiveColor() { return TPalette::RatingActive; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    double fValue = 0;
};

using TMaxHeightEvent = std::function<void(TObject* Sender, double& aMaxHeight)>;

class TFrameFloat_NautiloftCatalogItem : public TFrameFloatCustom {
public:
    TFrameFloat_NautiloftCatalogItem(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloat_NautiloftCatalogItem() override;

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void InitializeMove() override;
    void FinalizeMove() override;
    void UpdateLanguage() override;

    TNautiloft* Nautiloft() const { return fNautiloft; }
    void SetNautiloft(TNautiloft* aValue) { fNautiloft = aValue; }
    TCatalogItem* CatalogItem() const { return fCatalogItem; }
    void SetCatalogItem(TCatalogItem* aItem);
    const TCatalogItemDetails* ItemDetails() const { return fItemDetails.get(); }

    // Asks whether the webshop can be reached (the card shows the details are on their way)
    // and then fetches the details, or shows that there is no internet. Never waits.
    void RetrieveItem(TCatalogItem* aItem);
    void CallBack_RetrieveItem(std::shared_ptr<TCatalogItemDetails> aItemDetails);
    void Display();
    // Opens the product page; only http and https addresses reach the browser. False when
    // nothing was opened.
    bool GotoNautiloft();
    void imgDetailsClick();

    // The price text: "€ 0.00" in the program's number format, or "Van %s voor %s" with the
    // list price when that is higher.
    static QString PriceText(double aPrice, double aListPrice);
    // The stars a rating total over a number of ratings (0-10 each) gives, and whether the
    // stars show.
    static double RatingValue(std::int32_t aTotal, std::int32_t aCount);
    static bool RatingVisible(std::int32_t aTotal, std::int32_t aCount);

    TMaxHeightEvent OnRequestMaxHeight;

    QLabel* Image1 = nullptr;
    QStackedWidget* tcCatalogItem = nullptr;
    QWidget* tiCatalogItem_Ready = nullptr;
    QScrollArea* sbCatalogItem = nullptr;
    QWidget* layoutItemTitle = nullptr;
    QLabel* lblItemTitle = nullptr;
    QLabel* lblItemDescription = nullptr;
    QWidget* layoutPrice = nullptr;
    QLabel* lblPrice = nullptr;
    TRatingStars* Rating = nullptr;
    QLabel* imgDetails = nullptr;
    QWidget* layoutGotoNautiloft = nullptr;
    QPushButton* btnGotoNautiloft = nullptr;
    QWidget* tiCatalogItem_IsUpdating = nullptr;
    QLabel* lblCatalogItem_IsUpdating = nullptr;
    QWidget* tiCatalogItem_NoContent = nullptr;
    QLabel* lblCatalogItem_NoContent = nullptr;
    QWidget* tiCatalogItem_NoInternet = nullptr;
    QLabel* lblCatalogItem_NoInternet = nullptr;

    // The image viewer the picture opens; replaceable for tests (it runs modally).
    std::function<void(QWidget* aOwner, const QImage& aImage, const QString& aTitle)> ShowImage;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CalcHeight();
    void TranslateTexts();
    void AvailabilityAnswered(const QString& aID, bool aAvailable);

    std::shared_ptr<TCatalogItemDetails> fItemDetails;
    TNautiloft* fNautiloft = nullptr;
    TCatalogItem* fCatalogItem = nullptr;
    QString fProductURL; // the order button's address
    QImage fPicture;
    // Tells a details answer that arrives after the card went, or after another product was
    // asked for, that it is not wanted any more.
    std::shared_ptr<int> fRequest = std::make_shared<int>(0);
};

// A modal window that shows one picture with a title.
void ShowImageDialog(QWidget* aOwner, const QImage& aImage, const QString& aTitle);
