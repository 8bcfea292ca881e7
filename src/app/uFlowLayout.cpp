/*
 * Places items in wrapping lines and reports the height they need. LineCount, heightForWidth and
 * setGeometry all go through Arrange, so the measured height and the real placing follow the same
 * line breaks. Arrange works on the content width, so its callers take the margins off first.
 * Setters that change the outcome call invalidate, which makes Qt ask for the sizes again.
 */
#include "uFlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

TFlowLayout::TFlowLayout(QWidget* aParent) : QLayout(aParent) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and has to delete them itself, as QLayout does not. Deleting a
// widget's item leaves the widget alive.
TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::SetDirection(TFlowDirection aDirection) {
    if (fDirection == aDirection)
        return;
    fDirection = aDirection;
    invalidate();
}

void TFlowLayout::SetJustify(TFlowJustify aJustify) {
    if (fJustify == aJustify)
        return;
    fJustify = aJustify;
    invalidate();
}

void TFlowLayout::SetSpacings(int aHorizontal, int aVertical) {
    fHorizontalSpacing = std::max(0, aHorizontal);
    fVerticalSpacing = std::max(0, aVertical);
    invalidate();
}

// Both values are brought to one form first: (40, 0) and (0, 30) each become (0, 0). Equal
// settings then compare equal and cause no new layout.
void TFlowLayout::SetIndent(int aPixels, int aDepth) {
    aPixels = std::max(0, aPixels);
    aDepth = aPixels > 0 ? std::max(0, aDepth) : 0;
    if (aDepth == 0)
        aPixels = 0;
    if (fIndent == aPixels && fIndentDepth == aDepth)
        return;
    fIndent = aPixels;
    fIndentDepth = aDepth;
    invalidate();
}

// An index out of range is clamped, so a large value moves the widget to the end. The clamp has a
// valid range because a found widget means count() is at least 1.
bool TFlowLayout::MoveWidget(QWidget* aWidget, int aIndex) {
    const int from = indexOf(aWidget);
    if (from < 0)
        return false;
    const int to = std::clamp(aIndex, 0, count() - 1);
    if (from != to) {
        fItems.move(from, to);
        invalidate();
    }
    return true;
}

int TFlowLayout::LineCount(int aWidth) const {
    const QMargins m = contentsMargins();
    int lines = 0;
    Arrange(aWidth - m.left() - m.right(), nullptr, &lines);
    return lines;
}

void TFlowLayout::addItem(QLayoutItem* aItem) {
    fItems.append(aItem);
    invalidate();
}

QLayoutItem* TFlowLayout::itemAt(int aIndex) const {
    return aIndex >= 0 && aIndex < fItems.size() ? fItems.at(aIndex) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int aIndex) {
    if (aIndex < 0 || aIndex >= fItems.size())
        return nullptr;
    QLayoutItem* item = fItems.takeAt(aIndex);
    invalidate();
    return item;
}

int TFlowLayout::heightForWidth(int aWidth) const {
    const QMargins m = contentsMargins();
    return Arrange(aWidth - m.left() - m.right(), nullptr) + m.top() + m.bottom();
}

// The widest and the highest single item set the minimum, since items can wrap down to one on a
// line.
QSize TFlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : fItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const {
    // Everything on one line.
    int width = 0, height = 0, shown = 0;
    for (QLayoutItem* item : fItems) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        width += s.width() + (shown++ > 0 ? fHorizontalSpacing : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& aRect) {
    QLayout::setGeometry(aRect);
    const QRect area = aRect.marginsRemoved(contentsMargins());
    Arrange(area.width(), &area);
}

int TFlowLayout::Arrange(int aWidth, const QRect* aArea, int* aLineCount) const {
    std::vector<QLayoutItem*> shown;
    std::vector<QSize> sizes;
    for (QLayoutItem* item : fItems)
        if (!item->isEmpty()) {
            shown.push_back(item);
            sizes.push_back(item->sizeHint());
        }
    std::vector<TLine> lines;
    // The indent is capped at the width, so the room beside it does not become negative.
    const int indent = std::min(fIndent, std::max(0, aWidth));
    int top = 0; // of the last line
    auto indented = [&](int aTop) { return indent > 0 && aTop < fIndentDepth; };
    // The previous line is complete when this runs, so its height is final and top is exact.
    // Example: width 100, indent 40, depth 30, vertical spacing 5 and an item of 80 x 20. At top 0
    // and 25 only 60 is free, so two empty lines are added; at top 50 the indent no longer applies
    // and the item is placed. That makes three lines and a height of 70.
    auto startLine = [&](int aItem, const QSize& aSize) {
        if (!lines.empty())
            top += lines.back().Height + fVerticalSpacing;
        // A line beside what the indent keeps free, where the item does not fit, stays empty.
        while (indented(top) && aSize.width() > aWidth - indent) {
            lines.push_back(TLine{aItem, 0, 0, aSize.height(), true});
            top += aSize.height() + fVerticalSpacing;
        }
        lines.push_back(TLine{aItem, 1, aSize.width(), aSize.height(), indented(top)});
    };
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const QSize s = sizes[static_cast<std::size_t>(i)];
        // With width 100, spacing 5 and item widths 40, 50 and 30, the second fits (40 + 5 + 50 =
        // 95) and the third starts a new line (95 + 5 + 30 = 130). An item that is too wide still
        // gets its line, because startLine adds one in any case.
        if (lines.empty() || lines.back().Width + fHorizontalSpacing + s.width() >
                                 aWidth - (lines.back().Indented ? indent : 0)) {
            startLine(i, s);
            continue;
        }
        TLine& line = lines.back();
        ++line.Count;
        line.Width += fHorizontalSpacing + s.width();
        line.Height = std::max(line.Height, s.height());
    }
    if (aLineCount)
        *aLineCount = static_cast<int>(lines.size());
    int height = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TLine& line = lines[n];
        if (n > 0)
            height += fVerticalSpacing;
        if (aArea) {
            // A line wider than the area (one item too wide) starts at the left edge all the same.
            const int left = aArea->x() + (line.Indented ? indent : 0);
            // A line of 95 in an area of 100 starts 5 to the right; one of 120 would start at -20
            // and is held at left.
            int x = fJustify == TFlowJustify::fjRight
                        ? std::max(left, aArea->x() + aArea->width() - line.Width)
                        : left;
            // Left to right on screen: the placing order, or its reverse when the items are
            // taken from the right.
            for (int k = 0; k < line.Count; ++k) {
                // For three items from First = 4, right to left takes 6, 5, 4 as x grows, so item
                // 4 ends up rightmost.
                const int i = fDirection == TFlowDirection::fdLeftToRight ? line.First + k
                                                                          : line.First + line.Count - 1 - k;
                const QSize s = sizes[static_cast<std::size_t>(i)];
                shown[static_cast<std::size_t>(i)]->setGeometry(QRect(QPoint(x, aArea->y() + height), s));
                x += s.width() + fHorizontalSpacing;
            }
        }
        height += line.Height;
    }
    return height;
}
