/*
 * Wraps a TFrameOperatingService in a property row and loads it with a marker's schedule. AddText
 * creates the row, lets it stretch and then sets key and value; SetValue hands the JSON to the
 * viewer.
 */
#include "uPropViewerOperatingTimes.h"

#include "uPalette.h"

#include <QBoxLayout>

TPropertyViewerOperatingTimes::TPropertyViewerOperatingTimes(QWidget* aOwner)
    : TCustomPropertyViewer(aOwner) {
    // The viewer fills the row; the row has no key column and no fixed height.
    setMinimumHeight(0);
    // The base constructor fixed the height, so both limits are opened to let the row grow.
    setMaximumHeight(QWIDGETSIZE_MAX);
    layoutLeft->setVisible(false);
    fFrameOperatingService = new TFrameOperatingService(this);
    TOperatingServiceOptions& options = fFrameOperatingService->Options();
    options.SetDisplayHeader(false);
    options.SetDisplayColumnHeadings(false);
    options.SetCurrentColor(TPalette::Accent);
    static_cast<QBoxLayout*>(layout())->addWidget(fFrameOperatingService, 1);
}

TPropertyViewerOperatingTimes*
TPropertyViewerOperatingTimes::AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField) {
    TPropertyViewerOperatingTimes* row = CreatePropertyViewerOperatingTimes(aOwner);
    if (!row)
        return nullptr;
    // Creation placed the row with stretch 0; this places it again with stretch 1, even if it then
    // stays empty.
    PlacePropRow(aOwner, row, true);
    if (!aMarker)
        return row;
    const std::optional<TFieldDefInfo> def = MarkerAccess().FieldDefByName(aField);
    if (!def)
        return row;
    row->SetKey(def->Caption);
    // These two calls must enclose SetValue; a direct SetValue elsewhere loads without that pause.
    row->fFrameOperatingService->DisableResize();
    row->SetValue(MarkerAccess().GetPropertyValue(*aMarker, aField));
    row->fFrameOperatingService->EnableResize();
    return row;
}

void TPropertyViewerOperatingTimes::SetValue(const QString& aValue) {
    fValue = aValue;
    fFrameOperatingService->LoadFromJSON(aValue);
}

TPropertyViewerOperatingTimes* CreatePropertyViewerOperatingTimes(QWidget* aOwner) {
    return CreatePropRow<TPropertyViewerOperatingTimes>(aOwner,
                                                        QStringLiteral("PropertyViewerOperatingTimes"));
}
