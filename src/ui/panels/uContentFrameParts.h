#pragma once

// The pieces the marker panels share: the scroll box their rows stack in, the coloured header
// strip with the marker's picture, the overview map at the top of a panel, and the cleaned-up
// explanation text of locks and bridges.
//
// The overview map shows satellite imagery; it is only added while that imagery service is
// reachable. Until a reachability check is installed (SetImageryAvailabilityCheck) the service
// counts as not reachable and the panels show no overview.

#include <QFrame>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;
class QLabel;
class TCustomContentMarkerFrame;
class TECShapeMarker;
class TPropGroupHeader;
class TPropViewerMap;

// A vertical scroll box: rows go into Content(), stacked top-down in creation order.
class TPanelScrollBox : public QScrollArea {
public:
    explicit TPanelScrollBox(QWidget* aParent);
    QWidget* Content() const { return fContent; }
    // Frees every row of the box, one by one, until none is left.
    void Empty();

private:
    QWidget* fContent = nullptr;
};

// The header strip (height 28, light blue) with the marker's picture on the left; labels are
// added to Bar() by the panel.
class TPanelHeaderStrip : public QFrame {
public:
    explicit TPanelHeaderStrip(QWidget* aParent, const QColor& aFill);
    QHBoxLayout* Bar() const { return fBar; }
    QLabel* AddLabel(const QString& aName, Qt::Alignment aAlignment, bool aStretch);

    QLabel* imgHeader = nullptr;

private:
    QHBoxLayout* fBar = nullptr;
};

// The fill of the header strips of the marker panels.
QColor HeaderStripColor();
// The marker's current picture in the strip (empty for a marker without one).
void ShowMarkerPicture(QLabel* aImage, const TECShapeMarker* aMarker);

// Whether the satellite imagery of the overview map can be reached now.
bool ImageryServiceAvailable();
// Installs the reachability check (null: not reachable).
void SetImageryAvailabilityCheck(std::function<bool()> aCheck);

// The overview step: the panel forgets its previous map row; when the imagery service is
// reachable a header "Overzicht" and a map row for the marker are added to aBox and the row
// becomes the panel's map row. aHeader (optional) receives the header. Returns the map row
// or null.
TPropViewerMap* AddOverview(TCustomContentMarkerFrame* aPanel, QWidget* aBox, TPropGroupHeader** aHeader);

// The explanation of a lock or bridge with the stored line-break escapes ("\r\n", then "\n",
// written as backslash sequences) turned into spaces.
QString ExplanationText(const QString& aValue);

// The marker's name: its "name" property, else the shape's name.
QString MarkerNameOf(const TECShapeMarker* aMarker);
