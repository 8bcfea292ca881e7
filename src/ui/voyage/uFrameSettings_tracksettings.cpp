/*
 * Builds the settings page for one TTrackSettings group and keeps its widgets and the group in
 * step. SetTrackSettings hands in the group and Display copies it into the widgets under a
 * TDisplayingGuard; after that a change in a widget runs its handler, which writes the new value
 * to the group. Handlers ask CanUpdate before they write, so filling the widgets does not count as
 * an edit. Line and outline thickness are tied together: a thinner line lowers the outline's
 * maximum and can cut the stored outline. The preview is drawn from the group, not from the
 * widgets, so it has to be refreshed after the write.
 */
#include "uFrameSettings_tracksettings.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uFrameSettings_routesettings.h"
#include "uGuardedCall.h"
#include "uSettingsFactory.h"
#include "uTrackSettings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Lays widgets out side by side, packed to the left by the stretch at the end. The widgets may
// come with another parent: they are moved into the new row, which owns them from then on. The
// caller still has to add the row to a layout.
QWidget* Row(QWidget* aParent, std::initializer_list<QWidget*> aWidgets) {
    auto* row = new QWidget(aParent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : aWidgets) {
        w->setParent(row);
        h->addWidget(w);
    }
    h->addStretch(1);
    return row;
}

QLabel* Label(QWidget* aParent, const char* aName, bool aWrap = false) {
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setWordWrap(aWrap);
    // Plain text keeps Qt from reading a translated text that happens to contain tags as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The number a spin box shows, when it is one.
bool SpinText(const QSpinBox* aEdit, int& aValue) {
    // cleanText leaves out a prefix or suffix. When the result is false, as for an emptied field,
    // aValue is 0 and must not be used; the handlers then leave the stored setting as it is.
    const QString text = aEdit->cleanText().trimmed();
    bool ok = false;
    aValue = text.toInt(&ok);
    return !text.isEmpty() && ok;
}

} // namespace

TFrameSettings_TrackSettings::TFrameSettings_TrackSettings(QWidget* aOwner)
    : TFrameSettings_CustomScrollbox(aOwner) {
    setObjectName(QStringLiteral("FrameSettings_TrackSettings"));
    SetSettingsType(TSettingsType::stTrackSettings);
    auto* content = new QVBoxLayout(ScrollContent);
    QWidget* parent = ScrollContent;

    lblTrackAppearance = Label(parent, "lblTrackAppearance", true);
    rectPreview = new TRoutePreview(parent);
    content->addWidget(Row(parent, {lblTrackAppearance, rectPreview}));
    lblFillColor = Label(parent, "lblFillColor");
    cpFillColor = TFrameSettings_RouteSettings::CreateColorPicker(parent, 0x640061AA);
    cpFillColor->setObjectName(QStringLiteral("cpFillColor"));
    lblStrokeColor = Label(parent, "lblStrokeColor");
    cpStrokeColor = TFrameSettings_RouteSettings::CreateColorPicker(parent, 0xB00061AA);
    cpStrokeColor->setObjectName(QStringLiteral("cpStrokeColor"));
    lblLineThickness = Label(parent, "lblLineThickness");
    editLineThickness = new QSpinBox(parent);
    editLineThickness->setObjectName(QStringLiteral("editLineThickness"));
    editLineThickness->setRange(1, 10);
    lblStrokeThickness = Label(parent, "lblStrokeThickness");
    editStrokeThickness = new QSpinBox(parent);
    editStrokeThickness->setObjectName(QStringLiteral("editStrokeThickness"));
    // StrokeThicknessMax(10) is (10 - 2) / 2 = 4, the limit for the thickest line the page allows.
    // AdjustStrokeThicknessMax later narrows it to the actual line.
    editStrokeThickness->setRange(0, StrokeThicknessMax(10));
    lblStrokeMax = Label(parent, "lblStrokeMax");
    // A shared minimum width lines up the fields of these rows; lblRecordingInterval gets the same
    // 110 further down.
    for (QLabel* l : {lblFillColor, lblStrokeColor, lblLineThickness, lblStrokeThickness})
        l->setMinimumWidth(110);
    content->addWidget(Row(parent, {lblFillColor, cpFillColor}));
    content->addWidget(Row(parent, {lblStrokeColor, cpStrokeColor}));
    content->addWidget(Row(parent, {lblLineThickness, editLineThickness}));
    content->addWidget(Row(parent, {lblStrokeThickness, editStrokeThickness, lblStrokeMax}));

    lblWptCircle = Label(parent, "lblWptCircle", true);
    content->addWidget(lblWptCircle);
    lblWptCircleRadius = Label(parent, "lblWptCircleRadius");
    tbWptCircleRadius = new QSlider(Qt::Horizontal, parent);
    tbWptCircleRadius->setObjectName(QStringLiteral("tbWptCircleRadius"));
    tbWptCircleRadius->setRange(25, 500);
    tbWptCircleRadius->setMinimumWidth(180);
    lblRadius = Label(parent, "lblRadius");
    content->addWidget(lblWptCircleRadius);
    content->addWidget(Row(parent, {tbWptCircleRadius, lblRadius}));

    lblRecording = Label(parent, "lblRecording", true);
    content->addWidget(lblRecording);
    lblRecordingInterval = Label(parent, "lblRecordingInterval");
    lblRecordingInterval->setMinimumWidth(110);
    editRecordingInterval = new QSpinBox(parent);
    editRecordingInterval->setObjectName(QStringLiteral("editRecordingInterval"));
    editRecordingInterval->setRange(0, 15);
    content->addWidget(Row(parent, {lblRecordingInterval, editRecordingInterval}));
    content->addStretch(1);

    // Wraps a handler so that it runs inside RunLogged under the given name. The lambda takes no
    // arguments, so Qt drops the new value that the signal carries and the handlers read their
    // widget instead. aWhere is kept as a bare pointer, so pass string literals, which outlive the
    // connection.
    auto guarded = [this](const char* aWhere, void (TFrameSettings_TrackSettings::*aHandler)()) {
        return [this, aWhere, aHandler] { RunLogged(aWhere, [&] { (this->*aHandler)(); }); };
    };
    // Connected after the ranges are set: setRange already moves values, the line thickness from 0
    // to 1 and the radius slider from 0 to 25, and those moves should not reach the handlers.
    connect(cpFillColor, &QComboBox::currentIndexChanged, this,
            guarded("TFrameSettings_TrackSettings.cpFillColorColorSelected",
                    &TFrameSettings_TrackSettings::cpFillColorColorSelected));
    connect(cpStrokeColor, &QComboBox::currentIndexChanged, this,
            guarded("TFrameSettings_TrackSettings.cpStrokeColorColorSelected",
                    &TFrameSettings_TrackSettings::cpStrokeColorColorSelected));
    connect(editLineThickness, &QSpinBox::valueChanged, this,
            guarded("TFrameSettings_TrackSettings.editLineThicknessChange",
                    &TFrameSettings_TrackSettings::editLineThicknessChange));
    connect(editStrokeThickness, &QSpinBox::valueChanged, this,
            guarded("TFrameSettings_TrackSettings.editStrokeThicknessChange",
                    &TFrameSettings_TrackSettings::editStrokeThicknessChange));
    connect(tbWptCircleRadius, &QSlider::valueChanged, this,
            guarded("TFrameSettings_TrackSettings.tbWptCircleRadiusChange",
                    &TFrameSettings_TrackSettings::tbWptCircleRadiusChange));
    connect(editRecordingInterval, &QSpinBox::valueChanged, this,
            guarded("TFrameSettings_TrackSettings.editRecordingIntervalChange",
                    &TFrameSettings_TrackSettings::editRecordingIntervalChange));

    // Needs all labels and the slider to exist, because it also builds the radius text from the
    // slider's value.
    TranslateDesignTexts();
    TranslateColorPicker(cpFillColor);
    TranslateColorPicker(cpStrokeColor);
}

TFrameSettings_TrackSettings::~TFrameSettings_TrackSettings() {
    // Called from this destructor, while the members of this class still exist.
    BeginDestroy();
}

void TFrameSettings_TrackSettings::TranslateDesignTexts() {
    lblTrackAppearance->setText(InlineText(QStringLiteral("Welke kleur heeft de track op de kaart ?")));
    lblFillColor->setText(InlineText(QStringLiteral("Lijn kleur")));
    lblStrokeColor->setText(InlineText(QStringLiteral("Omtrek kleur")));
    lblLineThickness->setText(InlineText(QStringLiteral("Lijn dikte")));
    lblStrokeThickness->setText(InlineText(QStringLiteral("Omtrek dikte")));
    lblWptCircle->setText(InlineText(
        QStringLiteral("Vanaf welke afstand van een waypoint wil je voor de zekerheid blijven ?")));
    lblWptCircleRadius->setText(InlineText(QStringLiteral("Afstand tot waypoint, in meters")));
    lblRecording->setText(InlineText(QStringLiteral("Om de hoeveel minuten wil je de tracking data - de "
                                                    "positie, koers en snelheid - van je track bewaren ?")));
    lblRecordingInterval->setText(InlineText(QStringLiteral("Interval (minuten)")));
    // The unit is part of the translated text, so the radius label has to be rebuilt along with
    // the fixed texts.
    lblRadius->setText(GetRadiusAsString());
}

// Creates a page, fills it and then shows it, so it does not appear with unfilled widgets. An
// owner without a layout is accepted; the page is then not placed by one.
TFrameSettings_TrackSettings* TFrameSettings_TrackSettings::Edit(QWidget* aOwner,
                                                                 TTrackSettings* aTrackSettings) {
    auto* page = new TFrameSettings_TrackSettings(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetTrackSettings(aTrackSettings);
    page->show();
    return page;
}

void TFrameSettings_TrackSettings::Register() {
    RegisterSettingsPage(
        TSettingsType::stTrackSettings, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            // Both casts give null for an object of another type. Without a track settings group
            // the page still opens, but Display returns at once and the handlers store nothing.
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TTrackSettings*>(aObject));
        });
}

// Keeps the bare pointer, so the group must outlive its use here. Passing null detaches the page:
// the widgets keep showing their last values and edits are no longer stored.
void TFrameSettings_TrackSettings::SetTrackSettings(TTrackSettings* aValue) {
    fTrackSettings = aValue;
    Display();
}

void TFrameSettings_TrackSettings::Display() {
    if (!fTrackSettings)
        return;
    // Holds for the whole fill. AdjustStrokeThicknessMax takes a second guard inside this one, so
    // guards must nest: the radius and interval set after that call still rely on this one.
    TDisplayingGuard displaying(*this);
    TFrameSettings_RouteSettings::SetPickerColor(cpFillColor, fTrackSettings->TrackFillColor());
    editLineThickness->setValue(fTrackSettings->TrackThickness());
    TFrameSettings_RouteSettings::SetPickerColor(cpStrokeColor, fTrackSettings->TrackStrokeColor());
    // The maximum first, so the stored outline is not cut by the range of another line.
    editStrokeThickness->setMaximum(StrokeThicknessMax(10));
    editStrokeThickness->setValue(fTrackSettings->TrackStrokeThickness());
    // Showing a group can change it: with a stored line of 5 and outline of 4 the maximum becomes
    // 2, and 2 is written back. The preview comes after this call so that it draws the corrected
    // outline.
    AdjustStrokeThicknessMax(fTrackSettings->TrackThickness());
    UpdatePreviewTrack();
    tbWptCircleRadius->setValue(fTrackSettings->WptCircleRadius());
    lblRadius->setText(GetRadiusAsString());
    editRecordingInterval->setValue(fTrackSettings->RecordingIntervalMinutes());
}

// An odd line keeps one pixel of fill and an even one two: 7 gives (7 - 1) / 2 = 3 and leaves 7 -
// 6 = 1, while 8 gives (8 - 2) / 2 = 3 and leaves 2. A thickness of 0 or less would come out
// negative and is raised to 0.
int TFrameSettings_TrackSettings::StrokeThicknessMax(int aLineThickness) {
    const int max = aLineThickness % 2 != 0 ? (aLineThickness - 1) / 2 : (aLineThickness - 2) / 2;
    return std::max(0, max);
}

void TFrameSettings_TrackSettings::AdjustStrokeThicknessMax(int aLineThickness) {
    const int max = StrokeThicknessMax(aLineThickness);
    {
        // The range change itself writes nothing; the group is told below.
        TDisplayingGuard adjusting(*this);
        // Read before setMaximum, which clamps the value at once. Read afterwards it could not
        // exceed max, and the group would keep the old, too thick outline.
        const int value = editStrokeThickness->value();
        editStrokeThickness->setMaximum(max);
        if (value > max) {
            editStrokeThickness->setValue(max);
            if (fTrackSettings)
                fTrackSettings->SetTrackStrokeThickness(max);
        }
    }
    lblStrokeMax->setText(Format(QStringLiteral("(max %d)"), {max}));
}

// Reads the slider rather than the group, so the text is also right when no group is set or while
// Display is filling the page.
QString TFrameSettings_TrackSettings::GetRadiusAsString() const {
    return Format(InlineText(QStringLiteral("%d meter")), {tbWptCircleRadius->value()});
}

void TFrameSettings_TrackSettings::UpdatePreviewTrack() {
    if (!fTrackSettings)
        return;
    rectPreview->SetLine(fTrackSettings->TrackFillColor(), fTrackSettings->TrackStrokeColor(),
                         fTrackSettings->TrackStrokeThickness());
    // The preview is as high as the line is thick; the minimum of 1 keeps a strip visible for a
    // stored thickness of 0.
    rectPreview->setFixedHeight(std::max(1, fTrackSettings->TrackThickness()));
}

// Shared by both pickers; which colour is written depends on which picker is passed in.
void TFrameSettings_TrackSettings::ColorSelected(QComboBox* aPicker) {
    if (!CanUpdate() || !fTrackSettings)
        return;
    const bool fill = aPicker == cpFillColor;
    // The picker already shows the new choice at this point, so the old colour has to come from
    // the group. It is the dialog's starting colour and what the picker returns to on cancel.
    const std::uint32_t previous =
        fill ? fTrackSettings->TrackFillColor() : fTrackSettings->TrackStrokeColor();
    // "More Colors..." is the picker's last entry.
    if (aPicker->currentIndex() == aPicker->count() - 1) {
        // fromRgba and rgba both carry the alpha byte, so a transparency set in the dialog is
        // kept.
        const QColor chosen = QColorDialog::getColor(QColor::fromRgba(previous), this, QString(),
                                                     QColorDialog::ShowAlphaChannel);
        // SetPickerColor may change the current entry, which would call this method again. The
        // guard lasts until the end of this block; after a valid choice the code goes on to store
        // the colour like a normal pick.
        TDisplayingGuard filling(*this);
        TFrameSettings_RouteSettings::SetPickerColor(aPicker, chosen.isValid() ? chosen.rgba() : previous);
        if (!chosen.isValid())
            return;
    }
    const std::uint32_t color = TFrameSettings_RouteSettings::PickerColor(aPicker);
    if (fill)
        fTrackSettings->SetTrackFillColor(color);
    else
        fTrackSettings->SetTrackStrokeColor(color);
    UpdatePreviewTrack();
}

void TFrameSettings_TrackSettings::cpFillColorColorSelected() {
    ColorSelected(cpFillColor);
}

void TFrameSettings_TrackSettings::cpStrokeColorColorSelected() {
    ColorSelected(cpStrokeColor);
}

void TFrameSettings_TrackSettings::editLineThicknessChange() {
    int value = 0;
    if (!CanUpdate() || !fTrackSettings || !SpinText(editLineThickness, value))
        return;
    // The order matters: the line is stored first, then the outline is fitted to it and possibly
    // stored, and the preview finally reads both from the group.
    fTrackSettings->SetTrackThickness(value);
    AdjustStrokeThicknessMax(editLineThickness->value());
    UpdatePreviewTrack();
}

void TFrameSettings_TrackSettings::editStrokeThicknessChange() {
    int value = 0;
    if (!CanUpdate() || !fTrackSettings || !SpinText(editStrokeThickness, value))
        return;
    // This limit follows the current line thickness through AdjustStrokeThicknessMax. The outline
    // gives way to the line; changing the outline does not alter the line.
    const int max = editStrokeThickness->maximum();
    if (value > max) {
        editStrokeThickness->setValue(max); // comes back here with the maximum
        return;
    }
    fTrackSettings->SetTrackStrokeThickness(value);
    UpdatePreviewTrack();
}

void TFrameSettings_TrackSettings::tbWptCircleRadiusChange() {
    // Before the CanUpdate check on purpose: the label has to follow the slider during Display
    // too, when nothing may be stored.
    lblRadius->setText(GetRadiusAsString());
    if (!CanUpdate() || !fTrackSettings)
        return;
    fTrackSettings->SetWptCircleRadius(tbWptCircleRadius->value());
}

void TFrameSettings_TrackSettings::editRecordingIntervalChange() {
    int value = 0;
    if (!CanUpdate() || !fTrackSettings || !SpinText(editRecordingInterval, value))
        return;
    fTrackSettings->SetRecordingIntervalMinutes(value);
}
