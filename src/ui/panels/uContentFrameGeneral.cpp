/*
 * Shows a point of interest as a header strip over one of two pages, the data or a large notice
 * that there is none. The constructor builds the widgets; Display then empties and refills the
 * scroll box for the current marker, counts the groups it added and picks the page from that
 * count. AddFieldRows turns a field list into rows for three of the four groups.
 */
#include "uContentFrameGeneral.h"

#include "uContentFrameParts.h"
#include "uDM_Language.h"
#include "uLogging.h"
#include "uMarkerAccess.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TContentFrameGeneral::TContentFrameGeneral(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker) {
    setObjectName(QStringLiteral("ContentFrameGeneral"));
    layoutTop1 = new TPanelHeaderStrip(layoutContent, HeaderStripColor());
    layoutTop1->setObjectName(QStringLiteral("layoutTop1"));
    imgHeader = layoutTop1->imgHeader;
    lblName = layoutTop1->AddLabel(QStringLiteral("lblName"), Qt::AlignLeft, true);

    TabControl = new QTabWidget(layoutContent);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    // With the bar hidden the user has no tabs to click; Display chooses the page.
    TabControl->tabBar()->hide();
    TabControl->setDocumentMode(true);
    tiContent = new QWidget(TabControl);
    tiContent->setObjectName(QStringLiteral("tiContent"));
    auto* content = new QVBoxLayout(tiContent);
    content->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new TPanelScrollBox(tiContent);
    content->addWidget(ScrollBox);
    tiNoContent = new QWidget(TabControl);
    tiNoContent->setObjectName(QStringLiteral("tiNoContent"));
    auto* noContent = new QVBoxLayout(tiNoContent);
    lblNoContent = new QLabel(tiNoContent);
    lblNoContent->setObjectName(QStringLiteral("lblNoContent"));
    lblNoContent->setAlignment(Qt::AlignCenter);
    lblNoContent->setWordWrap(true);
    QFont font = lblNoContent->font();
    font.setPointSize(24);
    lblNoContent->setFont(font);
    lblNoContent->setStyleSheet(QStringLiteral("color: grey;"));
    lblNoContent->setText(InlineText(QStringLiteral("Geen informatie beschikbaar")));
    noContent->addWidget(lblNoContent);
    TabControl->addTab(tiContent, QString());
    TabControl->addTab(tiNoContent, QString());

    layoutContent->layout()->addWidget(layoutTop1);
    layoutContent->layout()->addWidget(TabControl);
}

// The marker must not be null here; Display calls this inside its own check.
void TContentFrameGeneral::AddFieldRows(QWidget* aBox, const TPOIFields& aFields) {
    const TECShapeMarker* marker = Marker();
    const TMarkerPropertyAccess& access = MarkerAccess();
    for (TPOIField field : aFields) {
        if (!access.HasPropertyValue(*marker, field))
            continue;
        // The definition supplies the unit that decides between a yes/no row and a text row. A
        // field without one is skipped, and the remaining fields still get their rows.
        const std::optional<TFieldDefInfo> def = access.FieldDefByName(field);
        if (!def) {
            LogWarning(QStringLiteral("Property '%1' not defined for marker '%2'")
                           .arg(TPOIFieldHelper::ToString(field), marker->Name()));
            continue;
        }
        if (def->Unit == TFieldUnit::uBool)
            TPropViewer::AddBoolean(aBox, marker, field, QString(), false);
        else
            TPropViewer::AddText(aBox, marker, field);
    }
}

void TContentFrameGeneral::Display() {
    // The overview is not counted, so a marker with a name and a picture but no group ends on the
    // notice page.
    int groups = 0;
    if (const TECShapeMarker* marker = Marker()) {
        QWidget* box = ScrollBox->Content();
        // Painting is held back while the box is emptied and refilled. It must be switched on
        // again at the end, or the panel would no longer repaint.
        setUpdatesEnabled(false);
        ScrollBox->Empty();
        lblName->setText(marker->Name());
        ShowMarkerPicture(imgHeader, marker);
        AddOverview(this, box, nullptr);

        if (HasData(fldsContactInfo)) {
            ++groups;
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Contact gegevens")));
            AddFieldRows(box, fldsContactInfo);
        }
        if (HasData({TPOIField::fldOpeningstijden, TPOIField::fldNote})) {
            ++groups;
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Informatie")));
            TPropViewerHTML::AddText(box, marker, TPOIField::fldOpeningstijden);
            TPropViewerHTML::AddText(box, marker, TPOIField::fldNote);
        }
        // Needs the exact text 1 in fldRecommended: with 0, or with no value, the group stays away
        // even if other rating fields are filled.
        if (HasData(fldsRatingInfo) &&
            marker->getProperty(MarkerKey(TPOIField::fldRecommended)) == QLatin1String("1")) {
            ++groups;
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Beoordeling")));
            AddFieldRows(box, fldsRatingInfo);
        }
        if (HasData(fldsPropertiesInfo)) {
            ++groups;
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Kenmerken")));
            AddFieldRows(box, fldsPropertiesInfo);
        }
        // The rows keep their heights; the rest of the box stays empty below them.
        static_cast<QVBoxLayout*>(box->layout())->addStretch(1);
        setUpdatesEnabled(true);
    }
    // Without a marker the count stays 0 and the notice page comes up, while the header keeps its
    // former text.
    TabControl->setCurrentWidget(groups > 0 ? tiContent : tiNoContent);
    layoutTop->raise();
}

// Replaces only the picture and leaves the rows and the chosen page as they are.
void TContentFrameGeneral::MarkerImageChanged() {
    ShowMarkerPicture(imgHeader, Marker());
}
