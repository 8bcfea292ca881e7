#include "uContentFrameVDJS.h"

#include "uContentFrameParts.h"
#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uMaritimeConverters.h"
#include "uPropViewer.h"
#include "uSettingsObject.h"

#include <QLabel>
#include <QLayout>

QString JunctionPositionText(double aLatitude, double aLongitude) {
    TMask formatLat = TMask::DDMMmm;
    TMask formatLng = TMask::DDDMMmm;
    TLanguage language = TLanguage::lngNone;
    if (Settings && Settings->GeneralSettings()) {
        formatLat = Settings->GeneralSettings()->FormatLatitude();
        formatLng = Settings->GeneralSettings()->FormatLongitude();
        language = Settings->GeneralSettings()->Language();
    }
    int code = 0;
    const QString lat = ValueToStringEx(aLatitude, formatLat, language, code, true);
    const QString lng = ValueToStringEx(aLongitude, formatLng, language, code, true);
    return QStringLiteral("%1  %2").arg(lat, lng);
}

TContentFrameVDJS::TContentFrameVDJS(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker) {
    setObjectName(QStringLiteral("ContentFrameVDJS"));
    layoutTop1 = new TPanelHeaderStrip(layoutContent, HeaderStripColor());
    layoutTop1->setObjectName(QStringLiteral("layoutTop1"));
    imgHeader = layoutTop1->imgHeader;
    lblTitle = layoutTop1->AddLabel(QStringLiteral("lblTitle"), Qt::AlignLeft, true);
    lblTitle->setText(QStringLiteral("Veilig Varen Doe Je Samen")); // the network's own name
    ScrollBox = new TPanelScrollBox(layoutContent);
    layoutContent->layout()->addWidget(layoutTop1);
    layoutContent->layout()->addWidget(ScrollBox);
}

void TContentFrameVDJS::AfterConstruction() {
    TCustomContentMarkerFrame::AfterConstruction();
    fContentType = TContentType::ctVDJS;
}

void TContentFrameVDJS::Display() {
    if (const TECShapeMarker* marker = Marker()) {
        QWidget* box = ScrollBox->Content();
        setUpdatesEnabled(false);
        ScrollBox->Empty();
        ShowMarkerPicture(imgHeader, marker);
        TPropViewer::AddText(box, InlineText(QStringLiteral("Knooppunt")), marker->Name());
        TPropViewer::AddText(box, InlineText(QStringLiteral("Positie")),
                             JunctionPositionText(marker->Latitude(), marker->Longitude()));
        TPropViewer::AddText(box, marker, TPOIField::fldVDJS_BoekTitel);
        TPropViewer::AddText(box, marker, TPOIField::fldVDJS_BoekHoofdstuk);
        TpropFiller::Add(box, false);
        const QString bookTitle = TPropViewer::GetValue(marker, TPOIField::fldVDJS_BoekTitel, QString());
        TPropViewer::AddText(box, marker, TPOIField::fldVDJS_URL, bookTitle);
        TPropViewer::AddText(box, marker, TPOIField::fldVDJS_URL2, bookTitle);
        TpropFiller::Add(box, true);
        setUpdatesEnabled(true);
    }
    layoutTop->raise();
}

void TContentFrameVDJS::UpdateLanguage() {
    TCustomContentMarkerFrame::UpdateLanguage();
    Display();
}

void TContentFrameVDJS::MarkerImageChanged() {
    ShowMarkerPicture(imgHeader, Marker());
}
