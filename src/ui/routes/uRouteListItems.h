#pragma once

// The look of the rows of the routes page: the route's title with its detail text below and
// the cloud mark of an uploaded route, drawn by a delegate so that a thousand rows cost no
// widgets; the selected row has a tinted background and carries the two round buttons
// "Start" and "more" on its right.

#include "uPalette.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QListWidgetItem;
class QToolButton;

// The data of a row besides its text (the title).
inline constexpr int cRouteDetailRole = Qt::UserRole + 1; // "detail.text"
inline constexpr int cRouteStyleRole = Qt::UserRole + 2;  // the style name of the row's look
inline constexpr int cRouteTagRole = Qt::UserRole + 3;    // the row's Tag: 1 = uploaded

inline const char* const cRouteItemUnselected = "pro_listboxitem_route_unselected";
inline const char* const cRouteItemSelected = "pro_listboxitem_route_selected";

class TRouteItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int cRowHeight = 60;
    static constexpr int cButtonsWidth = 96;

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override;
    // The cloud mark's hint: "Datum laatst geupload".
    bool helpEvent(QHelpEvent* aEvent, QAbstractItemView* aView, const QStyleOptionViewItem& aOption,
                   const QModelIndex& aIndex) override;
    // Where the cloud mark of an uploaded row lies; empty for any other row.
    QRect UploadedMarkRect(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const;

    // The colours of the look.
    static QColor SelectedBackground() { return TPalette::RouteSelectedFill; }
    static QColor DetailColor() { return TPalette::RouteDetailText; }
    static QColor UploadedColor() { return TPalette::UploadedText; }
};

// The round buttons of the selected row.
class TRouteItemButtons : public QWidget {
public:
    TRouteItemButtons(QListWidgetItem* aItem, QWidget* aParent);

    QListWidgetItem* Item() const { return fItem; }
    QToolButton* btnAction = nullptr; // "Start"
    QToolButton* btnMore = nullptr;

    std::function<void(QWidget* aSender)> OnStartClick;
    std::function<void()> OnMoreClick;

private:
    QListWidgetItem* fItem;
};
