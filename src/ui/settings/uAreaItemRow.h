#pragma once

// One row of the offline-areas list: a country or an area. Its look follows a style name
// ("pro_areaitem_country", "pro_areaitem_downloading", ...); its parts are reached by the
// names the list uses: "text", "detail", "size", "progressbar", "badge", "button" and
// "buttondelete". Each button carries the area it acts on, so that a click finds its area
// through the button alone. Main thread only.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TLocalAreaCatalogItem;

class TAreaItemRow : public QWidget {
public:
    using TButtonClick = std::function<void(QPushButton* aSender)>;

    explicit TAreaItemRow(QWidget* aParent = nullptr);

    // Shows the parts of aStyle and gives the row its colours.
    void SetStyleLookup(const QString& aStyle);
    const QString& StyleLookup() const { return fStyle; }

    void SetText(const QString& aValue);
    QString Text() const;
    void SetDetail(const QString& aValue);
    QString Detail() const;
    void SetSize(const QString& aValue);
    QString Size() const;
    void SetProgress(std::int64_t aMax, std::int64_t aValue);
    void SetProgressVisible(bool aValue);
    bool ProgressVisible() const;
    std::int64_t ProgressMax() const { return fProgressMax; }
    std::int64_t ProgressValue() const { return fProgressValue; }
    void SetBadge(bool aVisible, int aValue);
    bool BadgeVisible() const;

    // aName "button" or "buttondelete"; null for any other name.
    QPushButton* ButtonByName(const QString& aName) const;
    // Enabled (opacity 1) or not (opacity 0.4), the area it acts on, its text and click.
    void ConfigureButton(const QString& aName, bool aEnabled, TLocalAreaCatalogItem* aArea,
                         const QString& aText, TButtonClick aOnClick);
    void SetButtonArea(const QString& aName, TLocalAreaCatalogItem* aArea);
    // The area the button acts on; null for a button of no row or one whose area was dropped.
    static TLocalAreaCatalogItem* ButtonArea(const QObject* aButton);
    static double ButtonOpacity(const QPushButton* aButton);

    // Update bracket of the row: while open, progress reports leave the row alone.
    void BeginUpdate() { ++fUpdating; }
    void EndUpdate() { --fUpdating; }
    bool Updating() const { return fUpdating > 0; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // The detail in the room its label has: what does not fit ends in "…", and the whole
    // text is the label's hint.
    void ElideDetail();

    QLabel* fText;
    QLabel* fDetail;
    QLabel* fSize;
    QLabel* fBadge;
    QLabel* fMore;
    QProgressBar* fProgress;
    QPushButton* fButton;
    QPushButton* fButtonDelete;
    TButtonClick fOnClick[2];
    QString fStyle;
    QString fDetailText;
    std::int64_t fProgressMax = 0;
    std::int64_t fProgressValue = 0;
    int fUpdating = 0;
};
