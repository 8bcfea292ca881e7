#pragma once

// The drawn rows of the AIS log viewer: the chronological row (header line over the body of
// one entry) and the grouped row (MMSI header, message header or entry, indented by level).
// Both are delegates over the viewer's list models; a row's height follows from its number
// of body lines and the fonts, never from the width.

#include <QAbstractItemDelegate>
#include <QFont>
#include <QRectF>

class TAISLogListItem : public QAbstractItemDelegate {
public:
    explicit TAISLogListItem(QObject* aParent = nullptr);

    // The height of a row whose body has aLines lines.
    float CalcItemHeight(int aLines) const;
    // The body's place inside a row's content rectangle.
    QRectF _CalcBodyRect(const QRectF& aContentRect) const;

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

private:
    QFont fHeaderFont;
    QFont fBodyFont;
    float fH1;
    float fH2;
};

class TAISGroupedRowListItem : public QAbstractItemDelegate {
public:
    explicit TAISGroupedRowListItem(QObject* aParent = nullptr);

    static constexpr int cMessageIndent = 18;
    static constexpr int cItemIndent = 36;

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

private:
    QFont fMMSIFont;    // 13 bold
    QFont fMessageFont; // 12 bold: message headers and entry headers
    QFont fBodyFont;    // 11
    float fMMSIHeight;
    float fMessageHeight;
    float fBodyHeight;
};

// The fonts of the rows and the chart: a pixel size, bold or not.
QFont AISLogFont(int aPixelSize, bool aBold);
// The height of "Hg" in that font.
float AISLogTextHeight(const QFont& aFont);
// Fills a row's rectangle with rounded corners of radius aRadius and strokes it 1 pixel wide.
void AISLogFillRow(QPainter& aPainter, const QRectF& aRect, unsigned aFill, unsigned aBorder,
                   double aRadius = 4);
