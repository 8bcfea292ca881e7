/*
 * Builds the settings page for routes and ties its controls to a borrowed TRouteSettings object.
 * The constructor creates the fixed controls, Edit hands over the settings, and Display copies
 * them into the controls under a TDisplayingGuard. Edits travel the other way: the change handlers
 * check CanUpdate() and the settings pointer, then write the new value at once. The services part
 * is a stack with a list, a details page and an empty notice; its list rows hold raw service
 * pointers, so the list has to be refilled after a service is deleted. Heights there are computed
 * by hand from the row count, the warning and the open details, because the list itself does not
 * scroll.
 */
#include "uFrameSettings_routesettings.h"

#include "uFMXMaritimeEdit.h"
#include "uFormat.h"
#include "uFrameEngineSettings_Manual.h"
#include "uFrameEngineSettings_VavuveZuzo.h"
#include "uFrameEngineSettings_Zevro.h"
#include "uFrameEngineSettings_Zevro_2.h"
#include "uRouteModalityButton.h"
#include "uRouteSettings.h"
#include "uRouteUiSettings.h"
#include "uRoutes.h"
#include "uRoutingService_Manual.h"
#include "uRoutingService_VavuveZuzo.h"
#include "uRoutingService_Zevro.h"
#include "uRoutingService_Zevro_2.h"
#include "uRoutingServices.h"
#include "uSettingsFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Item data roles of the colour pickers: cRoleColor holds the 32-bit ARGB value, cRoleKind tells a
// plain colour from the two special entries at the end.
constexpr int cRoleColor = Qt::UserRole + 1;
constexpr int cRoleKind = Qt::UserRole + 2;
constexpr int cKindColor = 0;
constexpr int cKindAutomatic = 1;
constexpr int cKindMore = 2;
constexpr double cMetresPerNM = 1852.0;

QIcon Swatch(std::uint32_t aColor) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgba(aColor));
    return QIcon(pixmap);
}

// Opaque colours are shown without their alpha: 0xFFFFA500 gives "#FFA500", while 0x80FFA500 gives
// "#80FFA500".
QString ColorText(std::uint32_t aColor) {
    const QColor c = QColor::fromRgba(aColor);
    return c.alpha() == 255 ? c.name(QColor::HexRgb).toUpper() : c.name(QColor::HexArgb).toUpper();
}

// Eight hues at five shades and two rows of greys: the 8 x 7 palette.
std::vector<std::uint32_t> Palette() {
    std::vector<std::uint32_t> colors;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 8; ++i) {
            // Sixteen grey levels in steps of 17, from black to white: the first entry of the
            // second row is 8 * 255 / 15 = 136. Multiplying before dividing keeps the integer
            // result exact.
            const int v = (row * 8 + i) * 255 / 15;
            // qRgb sets alpha to 255. SetPickerColor compares all 32 bits, so the alpha has to be
            // there for an opaque route colour to match.
            colors.push_back(qRgb(v, v, v));
        }
    static const int hues[8] = {0, 30, 60, 120, 180, 240, 280, 320};
    // Each pair is value, then saturation; the fromHsv call below swaps them into Qt's order of
    // hue, saturation, value.
    static const int values[5][2] = {{255, 80}, {255, 160}, {255, 255}, {190, 255}, {120, 255}};
    for (const auto& shade : values)
        for (int hue : hues)
            colors.push_back(QColor::fromHsv(hue, shade[1], shade[0]).rgba());
    // The route's own defaults sit at the palette's full-colour row.
    colors[16 + 16] = 0xFFFF0000;
    // Index 33 is the hue 30 entry of the third shade row: 16 greys, two rows of 8, then the
    // second column. Replacing it puts the exact orange in the palette, which the computed hue
    // would miss.
    colors[16 + 16 + 1] = 0xFFFFA500;
    return colors;
}

// Puts the widgets side by side in a new container without margins. The container becomes their Qt
// parent, so controls created without a parent are owned from here on and the page's member
// pointers to them need no delete. With aStretch the spare width goes to the right of the last
// widget; without it the widgets share the width.
QWidget* Row(QWidget* aParent, std::initializer_list<QWidget*> aWidgets, bool aStretch = true) {
    auto* row = new QWidget(aParent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : aWidgets) {
        w->setParent(row);
        h->addWidget(w);
    }
    if (aStretch)
        h->addStretch(1);
    return row;
}

// Returns a label without a parent; the Row or layout it is added to takes ownership. The Dutch
// source text goes through RouteText before it is shown.
QLabel* Label(const char* aName, const char* aDutch, bool aWrap = false) {
    auto* label = new QLabel(RouteText(aDutch));
    label->setObjectName(QString::fromLatin1(aName));
    label->setWordWrap(aWrap);
    return label;
}

// The frame class of a service's class; null for a service without settings (OSRM).
TFrameEngineSettings_Custom* CreateEngineFrame(TRouteService* aService, QWidget* aOwner) {
    // The first match wins, and dynamic_cast also succeeds for classes derived from the one named.
    // A service class that derives from another in this chain therefore has to be tested before
    // its base.
    if (dynamic_cast<TRouteService_Zevro_2*>(aService))
        return new TFrameEngineSettings_Zevro_2(aOwner);
    if (dynamic_cast<TRouteService_Zevro*>(aService))
        return new TFrameEngineSettings_Zevro(aOwner);
    if (dynamic_cast<TRouteService_VavuveZuzo*>(aService))
        return new TFrameEngineSettings_VavuveZuzo(aOwner);
    if (dynamic_cast<TRouteService_Manual*>(aService))
        return new TFrameEngineSettings_Manual(aOwner);
    return nullptr;
}

int MarginsOf(const QWidget* aWidget) {
    const QMargins m = aWidget->contentsMargins();
    return m.top() + m.bottom();
}

} // namespace

TRoutePreview::TRoutePreview(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("rectPreview"));
    setFixedWidth(120);
}

// Takes the line's colours and outline width. The line's own thickness is not passed: it is
// whatever height the widget has left after the outline, which UpdatePreviewRoute arranges.
void TRoutePreview::SetLine(std::uint32_t aFill, std::uint32_t aStroke, int aStrokeThickness) {
    fFill = aFill;
    fStroke = aStroke;
    // A negative outline would make the fill rectangle in paintEvent larger than the widget.
    fStrokeThickness = std::max(0, aStrokeThickness);
    update();
}

void TRoutePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(fStroke));
    // The fill is inset only at the top and bottom, so the outline shows as two horizontal bands.
    // It is painted over the outline colour, which therefore shines through a fill with alpha
    // below 255.
    p.fillRect(rect().adjusted(0, fStrokeThickness, 0, -fStrokeThickness), QColor::fromRgba(fFill));
}

TFrameSettings_RouteSettings::TFrameSettings_RouteSettings(QWidget* aOwner)
    : TFrameSettings_CustomScrollbox(aOwner) {
    setObjectName(QStringLiteral("FrameSettings_RouteSettings"));
    // The layout is created first, but the sections are added only after the three Create methods
    // have set the layout members used below.
    auto* content = new QVBoxLayout(ScrollContent);
    CreateAppearance(ScrollContent);
    CreateRouteServices(ScrollContent);
    CreateSyncAndPointsOnRoute(ScrollContent);
    content->addWidget(layoutRouteAppearance);
    content->addWidget(layoutRouteServices);
    content->addWidget(layoutSync);
    content->addWidget(layoutPointsOnRoute);
    content->addStretch(1);

    tcRouteServices->setCurrentWidget(tiRSList);
    TranslateColorPicker(cpFillColor);
    TranslateColorPicker(cpStrokeColor);
    // The limits are read back from the spin boxes, so the texts follow the ranges set in
    // CreateAppearance: "(max 10)" for the line and "(max 5)" for the outline.
    lblFillMax->setText(Format(QStringLiteral("(max %d)"), {editLineThickness->maximum()}));
    lblStrokeMax->setText(Format(QStringLiteral("(max %d)"), {editStrokeThickness->maximum()}));
}

TFrameSettings_RouteSettings::~TFrameSettings_RouteSettings() {
    // Runs while the controls still exist; the child widgets are deleted later, by the QWidget
    // base destructor.
    BeginDestroy();
}

void TFrameSettings_RouteSettings::CreateAppearance(QWidget* aParent) {
    layoutRouteAppearance = new QWidget(aParent);
    layoutRouteAppearance->setObjectName(QStringLiteral("layoutRouteAppearance"));
    auto* v = new QVBoxLayout(layoutRouteAppearance);
    lblRouteAppearance = Label("lblRouteAppearance", "Welke kleur heeft de route op de kaart ?", true);
    rectPreview = new TRoutePreview;
    v->addWidget(Row(layoutRouteAppearance, {lblRouteAppearance, rectPreview}, false));

    lblFillColor = Label("lblFillColor", "Lijn kleur");
    // The second argument is the colour behind the picker's "Automatic" entry: orange for the line
    // here, red for the outline below.
    cpFillColor = CreateColorPicker(nullptr, 0xFFFFA500);
    cpFillColor->setObjectName(QStringLiteral("cpFillColor"));
    lblStrokeColor = Label("lblStrokeColor", "Omtrek kleur");
    cpStrokeColor = CreateColorPicker(nullptr, 0xFFFF0000);
    cpStrokeColor->setObjectName(QStringLiteral("cpStrokeColor"));
    lblThickness = Label("lblThickness", "Lijn dikte");
    editLineThickness = new QSpinBox;
    editLineThickness->setObjectName(QStringLiteral("editLineThickness"));
    editLineThickness->setRange(1, 10);
    lblFillMax = new QLabel;
    lblFillMax->setObjectName(QStringLiteral("lblFillMax"));
    lblStrokeThickness = Label("lblStrokeThickness", "Omtrek dikte");
    editStrokeThickness = new QSpinBox;
    editStrokeThickness->setObjectName(QStringLiteral("editStrokeThickness"));
    // The outline may be 0, which leaves only the fill in the preview; the line itself is at least
    // 1.
    editStrokeThickness->setRange(0, 5);
    lblStrokeMax = new QLabel;
    lblStrokeMax->setObjectName(QStringLiteral("lblStrokeMax"));
    for (QLabel* l : {lblFillColor, lblStrokeColor, lblThickness, lblStrokeThickness})
        l->setMinimumWidth(110);
    v->addWidget(Row(layoutRouteAppearance, {lblFillColor, cpFillColor}));
    v->addWidget(Row(layoutRouteAppearance, {lblStrokeColor, cpStrokeColor}));
    v->addWidget(Row(layoutRouteAppearance, {lblThickness, editLineThickness, lblFillMax}));
    v->addWidget(Row(layoutRouteAppearance, {lblStrokeThickness, editStrokeThickness, lblStrokeMax}));

    // Connected after the pickers are filled and the ranges are set, so the index and value
    // changes made while building do not reach the handlers.
    connect(cpFillColor, &QComboBox::currentIndexChanged, this, [this] { ColorSelected(cpFillColor); });
    connect(cpStrokeColor, &QComboBox::currentIndexChanged, this, [this] { ColorSelected(cpStrokeColor); });
    connect(editLineThickness, &QSpinBox::valueChanged, this,
            [this] { ThicknessChanged(editLineThickness); });
    connect(editStrokeThickness, &QSpinBox::valueChanged, this,
            [this] { ThicknessChanged(editStrokeThickness); });
}

void TFrameSettings_RouteSettings::CreateRouteServices(QWidget* aParent) {
    layoutRouteServices = new QWidget(aParent);
    layoutRouteServices->setObjectName(QStringLiteral("layoutRouteServices"));
    auto* v = new QVBoxLayout(layoutRouteServices);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    rectRouteServices = new QWidget(layoutRouteServices);
    rectRouteServices->setObjectName(QStringLiteral("rectRouteServices"));
    auto* rv = new QVBoxLayout(rectRouteServices);
    lblRouteServices =
        Label("lblRouteServices",
              "Bij het zoeken naar geschikte routes kan van de onderstaande routediensten gebruik "
              "gemaakt worden. ",
              true);
    rv->addWidget(lblRouteServices);
    v->addWidget(rectRouteServices);

    auto filterButton = [](const char* aName, const char* aHint, int aImage) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(aName));
        b->setToolTip(RouteText(aHint));
        b->setCheckable(true);
        b->setIcon(QIcon(QPixmap::fromImage(ModalityImage::Image(aImage, 24))));
        b->setIconSize(QSize(24, 24));
        return b;
    };
    btnByShip = filterButton("btnByShip", "Met de boot", ModalityImage::cBoat);
    btnByCar = filterButton("btnByCar", "Met de auto", ModalityImage::cCar);
    btnByFoot = filterButton("btnByFoot", "Lopend", ModalityImage::cWalk);
    // Changes only the button's look. The filter is connected to clicked, which setChecked does
    // not emit, so the list stays empty until Display fills it.
    btnByShip->setChecked(true);
    layoutRouteServiceFilter = Row(layoutRouteServices, {btnByShip, btnByCar, btnByFoot});
    layoutRouteServiceFilter->setObjectName(QStringLiteral("layoutRouteServiceFilter"));
    // Exclusive, so checking one filter button releases the others. The row widget owns the group
    // and the group does not own the buttons.
    auto* group = new QButtonGroup(layoutRouteServiceFilter); // "RouteModality"
    group->setExclusive(true);
    for (QToolButton* b : {btnByShip, btnByCar, btnByFoot})
        group->addButton(b);
    v->addWidget(layoutRouteServiceFilter);

    tcRouteServices = new QStackedWidget(layoutRouteServices);
    tcRouteServices->setObjectName(QStringLiteral("tcRouteServices"));
    tiRSList = new QWidget(tcRouteServices);
    auto* lv = new QVBoxLayout(tiRSList);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    lbRouteServices = new QListWidget(tiRSList);
    lbRouteServices->setObjectName(QStringLiteral("lbRouteServices"));
    lbRouteServices->setFrameShape(QFrame::NoFrame);
    // No scroll bar is needed because ResizeRouteServicesList makes the list as tall as all its
    // rows together.
    lbRouteServices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lv->addWidget(lbRouteServices, 1);
    auto* info = new QLabel;
    info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    lblWarning = Label(
        "lblWarning",
        "Er is geen route service actief. Je ontvangt geen route suggesties: teken zelf je route.", true);
    layoutWarning = Row(tiRSList, {info, lblWarning}, false);
    layoutWarning->setObjectName(QStringLiteral("layoutWarning"));
    // ResizeRouteServicesList adds this height to the list's when the warning is shown.
    layoutWarning->setFixedHeight(48);
    lv->addWidget(layoutWarning);
    tcRouteServices->addWidget(tiRSList);

    tiRSDetails = new QWidget(tcRouteServices);
    auto* dv = new QVBoxLayout(tiRSDetails);
    dv->setContentsMargins(0, 0, 0, 0);
    btnBack = new QPushButton(RouteText("Terug"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnRSDelete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString());
    btnRSDelete->setObjectName(QStringLiteral("btnRSDelete"));
    layoutDetailsTop = Row(tiRSDetails, {btnBack, btnRSDelete});
    layoutDetailsTop->setObjectName(QStringLiteral("layoutDetailsTop"));
    dv->addWidget(layoutDetailsTop);
    // The details frame is inserted at index 1, between the button row and this stretch, so the
    // stretch keeps both at the top.
    dv->addStretch(1);
    tcRouteServices->addWidget(tiRSDetails);

    tiRSNoContent = new QWidget(tcRouteServices);
    auto* nv = new QVBoxLayout(tiRSNoContent);
    lblNoRouteServices = Label("lblNoRouteServices", "Geen routeservices gevonden");
    lblNoRouteServices->setAlignment(Qt::AlignCenter);
    nv->addWidget(lblNoRouteServices);
    tcRouteServices->addWidget(tiRSNoContent);
    v->addWidget(tcRouteServices, 1);

    // Makes a click handler per button. The modality is captured by value, as the inner lambda
    // outlives this call, and the resulting set holds just that one modality.
    const auto filter = [this](TRouteModality aModality) {
        return [this, aModality] { FillRouteServices(TRouteModalities{aModality}); };
    };
    connect(btnByShip, &QToolButton::clicked, this, filter(TRouteModality::rmBoat));
    connect(btnByCar, &QToolButton::clicked, this, filter(TRouteModality::rmCar));
    connect(btnByFoot, &QToolButton::clicked, this, filter(TRouteModality::rmWalk));
    connect(lbRouteServices, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { DoRouteServiceClick(aItem); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnRSDelete, &QPushButton::clicked, this, [this] { btnRSDeleteClick(); });
}

void TFrameSettings_RouteSettings::CreateSyncAndPointsOnRoute(QWidget* aParent) {
    layoutSync = new QWidget(aParent);
    layoutSync->setObjectName(QStringLiteral("layoutSync"));
    auto* sv = new QVBoxLayout(layoutSync);
    lblSync =
        Label("lblSync",
              "Routes kunnen automatisch worden gesynchroniseerd zodat je deze ook op je smartphone kunt "
              "gebruiken.",
              true);
    cbEnableAutoSync = new QCheckBox(RouteText("Synchroniseer routes"), layoutSync);
    cbEnableAutoSync->setObjectName(QStringLiteral("cbEnableAutoSync"));
    sv->addWidget(lblSync);
    sv->addWidget(cbEnableAutoSync);
    // Unlike clicked, toggled also fires when Display calls setChecked, so CanUpdate() is needed
    // here to tell a user's change from a refill.
    connect(cbEnableAutoSync, &QCheckBox::toggled, this, [this](bool aChecked) {
        if (CanUpdate() && fRouteSettings)
            fRouteSettings->SetEnableAutoSync(aChecked);
    });

    layoutPointsOnRoute = new QWidget(aParent);
    layoutPointsOnRoute->setObjectName(QStringLiteral("layoutPointsOnRoute"));
    auto* pv = new QVBoxLayout(layoutPointsOnRoute);
    lblPointsOnRoute =
        Label("lblPointsOnRoute",
              "Langs de route kun je aandachtspunten tegenkomen. Stel hier het zoekbereik rondom de "
              "route in.",
              true);
    lblPointsOnRoute_Sensitivity = Label("lblPointsOnRoute_Sensitivity", "Zoek tot een afstand van");
    // Created without range, decimals or step; Display sets these, since they depend on the
    // distance unit.
    editPointsOnRoute_Sensitivity = new TFMXMaritimeSpinBox;
    editPointsOnRoute_Sensitivity->setObjectName(QStringLiteral("editPointsOnRoute_Sensitivity"));
    lblPointsOnRoute_SensitivityUnit = Label("lblPointsOnRoute_SensitivityUnit", "meter");
    pv->addWidget(lblPointsOnRoute);
    pv->addWidget(Row(layoutPointsOnRoute, {lblPointsOnRoute_Sensitivity, editPointsOnRoute_Sensitivity,
                                            lblPointsOnRoute_SensitivityUnit}));
    connect(editPointsOnRoute_Sensitivity, &QDoubleSpinBox::valueChanged, this,
            [this] { editPointsOnRoute_SensitivityChange(); });
}

// Creates the page as a child of aOwner and adds it to the owner's layout if there is one. The
// settings are assigned before show(), so the page appears already filled. Without an owner the
// page has no parent and the caller has to delete it.
TFrameSettings_RouteSettings* TFrameSettings_RouteSettings::Edit(QWidget* aOwner,
                                                                 TRouteSettings* aRouteSettings) {
    auto* page = new TFrameSettings_RouteSettings(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetRouteSettings(aRouteSettings);
    page->show();
    return page;
}

void TFrameSettings_RouteSettings::Register() {
    RegisterSettingsPage(
        TSettingsType::stRouteSettings, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            // An object of another type becomes null in the cast, and the page then opens without
            // settings.
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TRouteSettings*>(aObject));
        });
}

// Keeps the pointer without taking ownership, so the settings object has to outlive the page or be
// replaced here first.
void TFrameSettings_RouteSettings::SetRouteSettings(TRouteSettings* aValue) {
    fRouteSettings = aValue;
    Display();
}

// Loads the controls from the settings. The car and foot filters are hidden first, even without
// settings, which leaves the boat filter as the only one the user can see.
void TFrameSettings_RouteSettings::Display() {
    btnByCar->setVisible(false);
    btnByFoot->setVisible(false);
    if (!fRouteSettings)
        return;
    // Covers the rest of the method: setting the controls below emits their change signals, and
    // the handlers must not write those values back.
    TDisplayingGuard displaying(*this);
    SetPickerColor(cpFillColor, fRouteSettings->RouteFillColor());
    editLineThickness->setValue(fRouteSettings->RouteThickness());
    SetPickerColor(cpStrokeColor, fRouteSettings->RouteStrokeColor());
    editStrokeThickness->setValue(fRouteSettings->RouteStrokeThickness());

    // The settings hold the distance in nautical miles, while the control shows metres or miles
    // depending on the unit. In metres, 0.5 NM appears as 926, and 0.02 NM, about 37 m, is raised
    // to the minimum of 100.
    const double nm = fRouteSettings->PointsOnRouteSensitivityNM();
    if (RouteUnitDistance() == TUnitDistance::duKM) {
        editPointsOnRoute_Sensitivity->setDecimals(0);
        editPointsOnRoute_Sensitivity->setRange(100, 5000);
        editPointsOnRoute_Sensitivity->setSingleStep(100);
        editPointsOnRoute_Sensitivity->setValue(std::clamp(nm * cMetresPerNM, 100.0, 5000.0));
        lblPointsOnRoute_SensitivityUnit->setText(RouteText("meter"));
    } else {
        // Decimals come first because QDoubleSpinBox rounds its range and value to them: with 0
        // decimals left from the metre setting, the minimum of 0.1 would become 0.
        editPointsOnRoute_Sensitivity->setDecimals(1);
        editPointsOnRoute_Sensitivity->setRange(0.1, 3);
        editPointsOnRoute_Sensitivity->setSingleStep(0.1);
        editPointsOnRoute_Sensitivity->setValue(std::clamp(nm, 0.1, 3.0));
        lblPointsOnRoute_SensitivityUnit->setText(QStringLiteral("NM"));
    }

    UpdatePreviewRoute();
    cbEnableAutoSync->setChecked(fRouteSettings->EnableAutoSync());
    FillRouteServices(TRouteModalities{TRouteModality::rmBoat});
    CheckForEnabledServices();
    ResizeRouteServicesList();
}

// Rebuilds the list for a set of modalities, showing the manual service first and the others by
// display name. With no match, or no settings, the stack shows the empty notice instead. Only the
// stack's minimum height is set here; the final heights come from ResizeRouteServicesList.
void TFrameSettings_RouteSettings::FillRouteServices(TRouteModalities aFilter) {
    lbRouteServices->setUpdatesEnabled(false);
    lbRouteServices->clear();
    std::vector<TRouteService*> services;
    if (fRouteSettings && fRouteSettings->RouteServices())
        services =
            fRouteSettings->RouteServices()
                ->Filter(aFilter,
                         TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService},
                         TRouteServiceEnabled::enBOTH)
                .Items;
    const TLanguage language = RouteLanguage();
    // Sorted by the name in the current language, ignoring case; names that compare equal keep the
    // order the filter gave them.
    std::stable_sort(services.begin(), services.end(), [language](TRouteService* a, TRouteService* b) {
        return QString::compare(a->GetDisplayname(language), b->GetDisplayname(language),
                                Qt::CaseInsensitive) < 0;
    });
    const auto manual = std::find_if(services.begin(), services.end(), [](TRouteService* s) {
        return s->ServiceType() == TRouteServiceType::rsManual;
    });
    // The rotation moves the manual service to the front and keeps the others in order: A, B,
    // Manual, C becomes Manual, A, B, C.
    if (manual != services.end())
        std::rotate(services.begin(), manual, manual + 1);

    for (TRouteService* service : services) {
        auto* item = new QListWidgetItem(lbRouteServices);
        // The row keeps a raw pointer that ServiceAt reads back. Stored as void*, it must be cast
        // back to exactly TRouteService*, and it is valid only while the service exists.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(service)));
        // The same constant is used to compute the list height, so rows of another height would be
        // cut off or leave a gap.
        item->setSizeHint(QSize(0, cItemHeight));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 8, 0);
        auto* icon = new QLabel(row);
        if (!service->Bitmap().isNull())
            icon->setPixmap(QPixmap::fromImage(
                service->Bitmap().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        icon->setFixedWidth(36);
        auto* text = new QLabel(service->GetDisplayname(language), row);
        text->setObjectName(QStringLiteral("text"));
        auto* sw = new QCheckBox(row);
        sw->setObjectName(QStringLiteral("switch"));
        // Only API services can be switched. Other rows still have the check box, but hidden, and
        // SwitchAt reports it as missing.
        sw->setVisible(service->ServiceType() == TRouteServiceType::rsAPIService);
        sw->setChecked(service->Enabled());
        sw->setProperty("service", QVariant::fromValue(static_cast<void*>(service)));
        // Uses clicked, so the setChecked above or any later one from code does not count as the
        // user switching the service.
        connect(sw, &QCheckBox::clicked, this, [this, sw] { DoSwitchClick(sw); });
        auto* more = new QLabel(QStringLiteral("\u203A"), row);
        h->addWidget(icon);
        h->addWidget(text, 1);
        h->addWidget(sw);
        h->addWidget(more);
        item->setText(QString()); // the row widget shows the text
        lbRouteServices->setItemWidget(item, row);
    }
    lbRouteServices->setUpdatesEnabled(true);

    tcRouteServices->setCurrentWidget(services.empty() ? tiRSNoContent : tiRSList);
    // Room for all rows, but at least 152: two services give 152 rather than 100, four give 200.
    tcRouteServices->setMinimumHeight(
        std::max(static_cast<int>(services.size()) * cItemHeight, cMinServicesHeight));
    // An empty result is not remembered, so a refill after a delete uses the last filter that had
    // services.
    if (tcRouteServices->currentWidget() == tiRSList)
        fCurrFilter = aFilter;
}

TRouteService* TFrameSettings_RouteSettings::ServiceAt(int aRow) const {
    // For a row outside the list, item() returns null, and so does this method.
    QListWidgetItem* item = lbRouteServices->item(aRow);
    return item ? static_cast<TRouteService*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

QCheckBox* TFrameSettings_RouteSettings::SwitchAt(int aRow) const {
    QListWidgetItem* item = lbRouteServices->item(aRow);
    QWidget* row = item ? lbRouteServices->itemWidget(item) : nullptr;
    auto* sw = row ? row->findChild<QCheckBox*>(QStringLiteral("switch")) : nullptr;
    // isHidden tests the switch's own flag. isVisible would also be false while the page or the
    // list tab is not on screen, and would then lose switches that do exist.
    return sw && !sw->isHidden() ? sw : nullptr;
}

// Shows the warning when no API service in the list is enabled. The manual service does not count,
// since it gives no suggestions, and services left out by the current filter are not seen either.
void TFrameSettings_RouteSettings::CheckForEnabledServices() {
    int enabled = 0;
    for (int i = 0; i < lbRouteServices->count(); ++i)
        if (TRouteService* s = ServiceAt(i);
            s && s->ServiceType() == TRouteServiceType::rsAPIService && s->Enabled())
            ++enabled;
    layoutWarning->setVisible(enabled == 0);
    // The warning takes up height, so the sizes have to follow its visibility.
    ResizeRouteServicesList();
}

// Fixes the height of the services part to header, filter row, list rows and, when shown, the
// warning. The stack's minimum height is the lower limit, so that must be set before this call.
// One row with the warning needs 50 + 48 = 98, and the minimum of 152 wins; five rows need 298.
void TFrameSettings_RouteSettings::ResizeRouteServicesList() {
    const int height =
        rectRouteServices->sizeHint().height() + layoutRouteServiceFilter->sizeHint().height() +
        lbRouteServices->count() * cItemHeight +
        (layoutWarning->isVisibleTo(tiRSList) ? layoutWarning->height() : 0) + MarginsOf(tcRouteServices);
    layoutRouteServices->setFixedHeight(std::max(height, rectRouteServices->sizeHint().height() +
                                                             layoutRouteServiceFilter->sizeHint().height() +
                                                             tcRouteServices->minimumHeight()));
    lbRouteServices->setFixedHeight(lbRouteServices->count() * cItemHeight);
}

void TFrameSettings_RouteSettings::DoSwitchClick(QCheckBox* aSender) {
    if (!aSender || !CanUpdate())
        return;
    // The switch carries its own service pointer, so no row lookup is needed.
    if (auto* service = static_cast<TRouteService*>(aSender->property("service").value<void*>()))
        service->SetEnabled(aSender->isChecked());
    CheckForEnabledServices();
}

// Opens the details of an enabled service; a click on a disabled one does nothing. The selection
// is remembered for btnRSDeleteClick, and the delete button appears only if the service allows
// deletion.
void TFrameSettings_RouteSettings::DoRouteServiceClick(QListWidgetItem* aItem) {
    TRouteService* service = aItem ? ServiceAt(lbRouteServices->row(aItem)) : nullptr;
    if (!service || !service->Enabled())
        return;
    fSelectedService = service;
    tcRouteServices->setCurrentWidget(tiRSDetails);
    btnRSDelete->setVisible(service->CanDelete());
    FillRouteServiceDetails(service);
}

// Replaces the details frame with the one for this service and fits the page to it. A service
// without a frame leaves just the button row.
void TFrameSettings_RouteSettings::FillRouteServiceDetails(TRouteService* aRouteService) {
    FreeDetailsFrame();
    TFrameEngineSettings_Custom* frame = CreateEngineFrame(aRouteService, tiRSDetails);
    int frameHeight = 0;
    if (frame) {
        // The cast holds because CreateRouteServices gives tiRSDetails a QVBoxLayout.
        static_cast<QVBoxLayout*>(tiRSDetails->layout())->insertWidget(1, frame);
        frame->SetRouteService(aRouteService);
        frame->show();
        // Measured after SetRouteService, so that anything the service changes in the frame is
        // included.
        frameHeight = frame->sizeHint().height();
    }
    fFrameRSDetails = frame;
    // The list's minimum of at least 152 would otherwise still apply to a short details page;
    // btnBackClick restores it.
    tcRouteServices->setMinimumHeight(0);
    layoutRouteServices->setFixedHeight(rectRouteServices->sizeHint().height() +
                                        layoutRouteServiceFilter->sizeHint().height() +
                                        layoutDetailsTop->sizeHint().height() + frameHeight);
}

void TFrameSettings_RouteSettings::FreeDetailsFrame() {
    if (!fFrameRSDetails)
        return;
    // Detaching takes the frame out of the layout at once, while deleteLater postpones the
    // deletion to the event loop. Clearing the pointer makes a second call harmless.
    fFrameRSDetails->hide();
    fFrameRSDetails->setParent(nullptr);
    fFrameRSDetails->deleteLater();
    fFrameRSDetails = nullptr;
}

void TFrameSettings_RouteSettings::btnBackClick() {
    tcRouteServices->setCurrentWidget(tiRSList);
    FreeDetailsFrame();
    fSelectedService = nullptr;
    // Undoes the 0 set for the details page. It must come before ResizeRouteServicesList, which
    // reads this minimum.
    tcRouteServices->setMinimumHeight(std::max(lbRouteServices->count() * cItemHeight, cMinServicesHeight));
    ResizeRouteServicesList();
}

void TFrameSettings_RouteSettings::btnRSDeleteClick() {
    // Kept in a local because the member is cleared before the service is deleted.
    TRouteService* service = fSelectedService;
    if (!service || !fRouteSettings || !fRouteSettings->RouteServices())
        return;
    FreeDetailsFrame();
    fSelectedService = nullptr;
    // Loaded routes must not keep pointing at the service; they keep its GUID, so that they
    // find it again should it come back.
    if (Settings && Settings->Routes()) {
        TRoutesList& routes = Settings->Routes()->Routes();
        for (int i = 0; i < routes.Count(); ++i)
            if (routes[i]->RouteService() == service)
                routes[i]->SetRouteService(nullptr);
    }
    fRouteSettings->RouteServices()->DeleteService(service);
    // The old rows still point at the deleted service, so they are replaced before anything reads
    // them.
    FillRouteServices(fCurrFilter);
    tcRouteServices->setCurrentWidget(lbRouteServices->count() > 0 ? tiRSList : tiRSNoContent);
    CheckForEnabledServices();
}

void TFrameSettings_RouteSettings::UpdatePreviewRoute() {
    if (!fRouteSettings)
        return;
    rectPreview->SetLine(fRouteSettings->RouteFillColor(), fRouteSettings->RouteStrokeColor(),
                         fRouteSettings->RouteStrokeThickness());
    // Outline above and below plus the line between: thickness 5 with outline 2 gives 9 pixels, of
    // which paintEvent fills the middle 5.
    rectPreview->setFixedHeight(fRouteSettings->RouteStrokeThickness() * 2 +
                                fRouteSettings->RouteThickness());
}

// Handles both pickers. A plain colour and "Automatic" both end up as an ordinary colour value in
// the settings, so the choice of "Automatic" itself is not stored. "More Colors..." first asks for
// a colour and turns it into a picker entry.
void TFrameSettings_RouteSettings::ColorSelected(QComboBox* aPicker) {
    if (!CanUpdate() || !fRouteSettings)
        return;
    const bool fill = aPicker == cpFillColor;
    // Read from the settings, because the picker has already moved on to "More Colors...".
    const std::uint32_t previous =
        fill ? fRouteSettings->RouteFillColor() : fRouteSettings->RouteStrokeColor();
    if (aPicker->currentData(cRoleKind).toInt() == cKindMore) {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgba(previous), this, QString(),
                                                     QColorDialog::ShowAlphaChannel);
        // SetPickerColor changes the index and so triggers this handler again; the guard is there
        // to stop that nested call. It ends with the block, before the new colour is written
        // below.
        TDisplayingGuard filling(*this);
        // After a cancel the picker returns to the previous colour, so it does not stay on "More
        // Colors...", which has no colour of its own, and the settings are left alone.
        SetPickerColor(aPicker, chosen.isValid() ? chosen.rgba() : previous);
        if (!chosen.isValid())
            return;
    }
    const std::uint32_t color = PickerColor(aPicker);
    if (fill)
        fRouteSettings->SetRouteFillColor(color);
    else
        fRouteSettings->SetRouteStrokeColor(color);
    UpdatePreviewRoute();
}

void TFrameSettings_RouteSettings::ThicknessChanged(QSpinBox* aEdit) {
    if (!CanUpdate() || !fRouteSettings)
        return;
    bool ok = false;
    // cleanText leaves out any prefix or suffix. Text that is empty or not a number is ignored,
    // and the settings keep their last value.
    const int value = aEdit->cleanText().toInt(&ok);
    if (aEdit->cleanText().isEmpty() || !ok)
        return;
    if (aEdit == editLineThickness)
        fRouteSettings->SetRouteThickness(value);
    else
        fRouteSettings->SetRouteStrokeThickness(value);
    UpdatePreviewRoute();
}

void TFrameSettings_RouteSettings::editPointsOnRoute_SensitivityChange() {
    if (!CanUpdate() || !fRouteSettings)
        return;
    const double value = editPointsOnRoute_Sensitivity->value();
    // The reverse of the conversion in Display: 926 metres is stored as 0.5 NM.
    fRouteSettings->SetPointsOnRouteSensitivity(
        RouteUnitDistance() == TUnitDistance::duKM ? value / cMetresPerNM : value);
}

// Fills a picker with 58 entries: 56 palette colours at 0 to 55, "Automatic" at 56 and "More
// Colors..." at 57. SetPickerColor relies on those two being the last.
QComboBox* TFrameSettings_RouteSettings::CreateColorPicker(QWidget* aParent, std::uint32_t aAutomatic) {
    auto* picker = new QComboBox(aParent);
    for (std::uint32_t color : Palette()) {
        picker->addItem(Swatch(color), ColorText(color));
        picker->setItemData(picker->count() - 1, static_cast<qulonglong>(color), cRoleColor);
        picker->setItemData(picker->count() - 1, cKindColor, cRoleKind);
    }
    picker->addItem(Swatch(aAutomatic), QStringLiteral("Automatic"));
    picker->setItemData(picker->count() - 1, static_cast<qulonglong>(aAutomatic), cRoleColor);
    picker->setItemData(picker->count() - 1, cKindAutomatic, cRoleKind);
    picker->addItem(QStringLiteral("More Colors..."));
    // This entry gets no cRoleColor, so PickerColor would return 0 for it; ColorSelected replaces
    // the selection before reading the colour.
    picker->setItemData(picker->count() - 1, cKindMore, cRoleKind);
    picker->setMaxVisibleItems(16);
    return picker;
}

// Selects the entry with exactly this colour, alpha included, or adds one. Only plain colours are
// compared, so a stored colour equal to the automatic one selects its palette entry, not
// "Automatic".
void TFrameSettings_RouteSettings::SetPickerColor(QComboBox* aPicker, std::uint32_t aColor) {
    for (int i = 0; i < aPicker->count(); ++i)
        if (aPicker->itemData(i, cRoleKind).toInt() == cKindColor &&
            aPicker->itemData(i, cRoleColor).toULongLong() == aColor) {
            aPicker->setCurrentIndex(i);
            return;
        }
    // A colour outside the palette gets its own entry before "Automatic".
    const int at = std::max(0, aPicker->count() - 2);
    // In a new picker the first extra colour lands at 56 and the next at 57, each time pushing the
    // two special entries down. Marked as a plain colour, it is found by the loop next time and
    // not added twice.
    aPicker->insertItem(at, Swatch(aColor), ColorText(aColor));
    aPicker->setItemData(at, static_cast<qulonglong>(aColor), cRoleColor);
    aPicker->setItemData(at, cKindColor, cRoleKind);
    aPicker->setCurrentIndex(at);
}

std::uint32_t TFrameSettings_RouteSettings::PickerColor(const QComboBox* aPicker) {
    return static_cast<std::uint32_t>(aPicker->currentData(cRoleColor).toULongLong());
}
