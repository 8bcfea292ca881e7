#pragma once

// A layout that sets its items in lines, wrapping to the next line when the width runs out.
//
// Contract:
// - Items keep their own size (their size hint, bounded by their minimum and maximum); an item
//   wider than the whole width gets a line of its own, starts at the left edge and is not
//   shrunk (the holder clips what sticks out on the right).
// - TFlowDirection::fdRightToLeft takes the items from the right: the first item stands at the
//   right end of the first line, the next one left of it. fdLeftToRight takes them from the
//   left. Within a line the items always keep their relative order.
// - TFlowJustify says where each line stands, the last one included: against the left or the
//   right edge.
// - Hidden widgets take no room. Lines are as high as their highest item and stand
//   VerticalSpacing apart; items stand at the top of their line.
// - An indent keeps the left part of the lines that begin above a depth free (something else
//   stands there): those lines take only the width right of it, and one where not even its
//   first item fits stays empty, as high as that item, and the items go on below it.
// - The height follows the width (heightForWidth): a holder that places the layout's widget
//   itself asks HeightForWidth for the height of the lines.
//
// Main thread only, like every layout.

#include <QLayout>
#include <QList>

enum class TFlowDirection { fdLeftToRight, fdRightToLeft };
enum class TFlowJustify { fjLeft, fjRight };

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* aParent = nullptr);
    ~TFlowLayout() override;

    TFlowDirection Direction() const { return fDirection; }
    void SetDirection(TFlowDirection aDirection);
    TFlowJustify Justify() const { return fJustify; }
    void SetJustify(TFlowJustify aJustify);
    int HorizontalSpacing() const { return fHorizontalSpacing; }
    int VerticalSpacing() const { return fVerticalSpacing; }
    void SetSpacings(int aHorizontal, int aVertical);
    // Lines whose top lies less than aDepth below the top of the contents keep aPixels at their
    // left free; 0 for either: no indent.
    void SetIndent(int aPixels, int aDepth);

    // Moves an item already in the layout to aIndex (0 = first); false when aWidget is not in it.
    bool MoveWidget(QWidget* aWidget, int aIndex);
    // The number of lines the visible items take at aWidth.
    int LineCount(int aWidth) const;

    void addItem(QLayoutItem* aItem) override;
    int count() const override { return static_cast<int>(fItems.size()); }
    QLayoutItem* itemAt(int aIndex) const override;
    QLayoutItem* takeAt(int aIndex) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int aWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& aRect) override;

private:
    struct TLine {
        int First = 0, Count = 0; // a run of fItems in placing order
        int Width = 0, Height = 0;
        bool Indented = false; // beside what the indent keeps free
    };
    // Breaks the visible items into lines for a content width of aWidth; returns the content
    // height. With aArea given, the items are also placed in it; with aLineCount, the number of
    // lines is stored there.
    int Arrange(int aWidth, const QRect* aArea, int* aLineCount = nullptr) const;

    QList<QLayoutItem*> fItems;
    TFlowDirection fDirection = TFlowDirection::fdLeftToRight;
    TFlowJustify fJustify = TFlowJustify::fjLeft;
    int fHorizontalSpacing = 0;
    int fVerticalSpacing = 0;
    int fIndent = 0, fIndentDepth = 0;
};
