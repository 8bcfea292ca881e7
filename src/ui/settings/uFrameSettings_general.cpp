/*
 * Drives seven format and unit combo boxes from one table, fLists, whose rows say which values a
 * box offers, how each reads as text, and how the group is read and written. The constructor
 * creates the widgets and then calls BuildLists to fill and connect that table. SetGeneral stores
 * the group and calls Display, which copies it into the controls under a TDisplayingGuard. User
 * changes come back through ListChanged or the check box handlers, which write only when
 * CanUpdate() agrees and a group is set. A language change rebuilds the box texts, because they
 * are examples worded per language.
 */
#include "uFrameSettings_general.h"

#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uLanguageSelector.h"
#include "uLogging.h"
#include "uSettingsFactory.h"
#include "uZevroAPIDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Callers pass an empty text and let Caption fill it in, so the wording is registered for
// translation. Word wrap is needed for the paragraph-long captions.
QLabel* Header(const QString& aText, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 8px;"));
    return label;
}

// Plain ints let mask, unit and position enums share one table type. The order given here is the
// order in the box.
std::vector<int> Ordinals(std::initializer_list<TMask> aMasks) {
    std::vector<int> result;
    for (TMask m : aMasks)
        result.push_back(static_cast<int>(m));
    return result;
}

// Has the signature of TFormatList::Example, so mask rows can name it directly. aMask must come
// from a TMask, as it is cast back unchecked.
QString MaskExample(int aMask, TLanguage aLanguage) {
    return TMaskHelper::Example(static_cast<TMask>(aMask), aLanguage);
}

} // namespace

TFrameSettings_General::TFrameSettings_General(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stGeneralSettings);
    auto* v = new QVBoxLayout(ScrollContent);
    v->addWidget(
        Caption(Header(QString(), ScrollContent), QStringLiteral("Stel de verschillende notaties in")));
    auto* form = new QFormLayout;
    v->addLayout(form);
    cbLanguage_LangMan = new TLanguageSelector(ScrollContent);
    cbLanguage_LangMan->setObjectName(QStringLiteral("cbLanguage_LangMan"));
    cbLanguage_LangMan->OnChangeLanguage = [this] { cbLanguage_LangManChangeLanguage(); };
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Taal")), cbLanguage_LangMan);
    // The boxes start empty; RebuildList adds the entries once a group, and with it a language, is
    // known.
    auto combo = [this](const char* aName) {
        auto* box = new QComboBox(ScrollContent);
        box->setObjectName(QString::fromLatin1(aName));
        return box;
    };
    cbPositionFormat = combo("cbPositionFormat");
    cbDirection = combo("cbDirection");
    cbDistance = combo("cbDistance");
    cbUnitDistance = combo("cbUnitDistance");
    cbSpeed = combo("cbSpeed");
    cbUnitSpeed = combo("cbUnitSpeed");
    cbTime = combo("cbTime");
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Positie")), cbPositionFormat);
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Richting")), cbDirection);
    auto pair = [](QComboBox* aFirst, QComboBox* aSecond) {
        auto* row = new QHBoxLayout;
        row->addWidget(aFirst, 1);
        row->addWidget(aSecond, 1);
        return row;
    };
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Afstand")),
                 pair(cbDistance, cbUnitDistance));
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Snelheid")), pair(cbSpeed, cbUnitSpeed));
    form->addRow(Caption(new QLabel(ScrollContent), QStringLiteral("Tijd")), cbTime);

    v->addWidget(
        Caption(Header(QString(), ScrollContent),
                QStringLiteral(
                    "De app verzamelt systeeminformatie om storingen te verhelpen. Daarnaast helpt GPS- en "
                    "gebruiksinformatie ons om de app te verbeteren. Hieronder kun je aangeven of we deze "
                    "informatie mogen verzamelen.")));
    cbLogGPS = Caption(new QCheckBox(ScrollContent), QStringLiteral("Wat de GPS aangeeft"));
    cbLogUsage = Caption(new QCheckBox(ScrollContent), QStringLiteral("Hoe de app wordt gebruikt"));
    cbLogShowOnExit =
        Caption(new QCheckBox(ScrollContent), QStringLiteral("Open log informatie na afsluiten van de app"));
    v->addWidget(cbLogGPS);
    v->addWidget(cbLogUsage);
    v->addWidget(cbLogShowOnExit);
    v->addWidget(Caption(
        Header(QString(), ScrollContent),
        QStringLiteral(
            "Het logbestand bewaart informatie die ons helpt bij het verbeteren van de Quillmere. Het "
            "logbestand wordt standaard vernieuwd iedere keer dat de Quillmere wordt gestart.")));
    cbSaveLogPerSession =
        Caption(new QCheckBox(ScrollContent), QStringLiteral("Bewaar het logbestand voor iedere sessie"));
    v->addWidget(cbSaveLogPerSession);
    v->addWidget(Caption(Header(QString(), ScrollContent),
                         QStringLiteral("Deze instelling voorkomt automatische slaapstand door "
                                        "inactiviteit. Werkt niet bij handmatig slapen of dichtklappen van "
                                        "de laptop.")));
    cbPreventSleep = Caption(new QCheckBox(ScrollContent),
                             QStringLiteral("Hou de laptop wakker tijdens werken met Quillmeres"));
    v->addWidget(cbPreventSleep);
    v->addStretch(1);

    // Must follow the creation of the boxes, since the table copies their pointers.
    BuildLists();
    auto check = [this](QCheckBox* aBox, std::function<void(bool)> aWrite) {
        // toggled is also emitted when Display calls setChecked, hence the CanUpdate() test before
        // writing. aWrite is captured by value because the connection outlives the constructor's
        // locals.
        connect(aBox, &QCheckBox::toggled, this, [this, aWrite](bool aOn) {
            if (CanUpdate() && fGeneral)
                aWrite(aOn);
        });
    };
    check(cbLogGPS, [this](bool aOn) {
        fGeneral->SetLogGPS(aOn);
        gLogGPS = aOn;
    });
    check(cbLogUsage, [this](bool aOn) {
        fGeneral->SetLogUsage(aOn);
        gLogUsage = aOn;
    });
    check(cbLogShowOnExit, [this](bool aOn) {
        fGeneral->SetLogShowOnExit(aOn);
        paramShowLogOnExit = aOn;
    });
    check(cbSaveLogPerSession, [this](bool aOn) { fGeneral->SetSaveLogPerSession(aOn); });
    check(cbPreventSleep, [this](bool aOn) { fGeneral->SetPreventSleep(aOn); });
}

// Covers the fixed captions only. The combo box entries are not in fTexts; ChangeLanguage rebuilds
// those.
void TFrameSettings_General::TranslateDesignTexts() {
    fTexts.Apply();
}

TFrameSettings_General::~TFrameSettings_General() {
    // Runs in the destructor body, while fLists and fTexts still exist.
    BeginDestroy();
}

// Meant to run once per page: a second call would connect every box again and handle each change
// twice.
void TFrameSettings_General::BuildLists() {
    // Returns a Values function that owns its own vector. Keeping the initializer_list itself
    // would not do, as its backing array is gone once the call expression ends.
    auto masks = [](std::initializer_list<TMask> aMasks) { return [v = Ordinals(aMasks)] { return v; }; };
    fLists = {
        {cbPositionFormat,
         [] {
             return std::vector<int>{static_cast<int>(TPositionFormat::psnFormat1),
                                     static_cast<int>(TPositionFormat::psnFormat2),
                                     static_cast<int>(TPositionFormat::psnFormat3)};
         },
         [](int aValue, TLanguage aLanguage) {
             return TPositionFormatHelper::ToString(static_cast<TPositionFormat>(aValue), aLanguage);
         },
         [](const TGeneralSettings& g) { return static_cast<int>(MaskToPositionFormat(g.FormatLatitude())); },
         [](TGeneralSettings& g, int aValue) {
             // One choice sets both masks. The row's Stored function derives the format from the
             // latitude mask alone, so the longitude has to be written along with it to stay in
             // step.
             const auto format = static_cast<TPositionFormat>(aValue);
             g.SetFormatLatitude(TPositionFormatHelper::Latitude(format));
             g.SetFormatLongitude(TPositionFormatHelper::Longitude(format));
         }},
        {cbDirection, masks({TMask::DDD, TMask::DDDd, TMask::DDDdd}), MaskExample,
         [](const TGeneralSettings& g) { return static_cast<int>(g.FormatCourse()); },
         [](TGeneralSettings& g, int aValue) { g.SetFormatCourse(static_cast<TMask>(aValue)); }},
        {cbDistance, masks({TMask::NNNn, TMask::NNNnn, TMask::NNNNNnn}), MaskExample,
         [](const TGeneralSettings& g) { return static_cast<int>(g.FormatDistance()); },
         [](TGeneralSettings& g, int aValue) { g.SetFormatDistance(static_cast<TMask>(aValue)); }},
        {cbUnitDistance,
         [] {
             return std::vector<int>{static_cast<int>(TUnitDistance::duMile),
                                     static_cast<int>(TUnitDistance::duKM)};
         },
         [](int aValue, TLanguage aLanguage) {
             return TUnitDistanceHelper::ToString(static_cast<TUnitDistance>(aValue), aLanguage);
         },
         [](const TGeneralSettings& g) { return static_cast<int>(g.UnitDistance()); },
         [](TGeneralSettings& g, int aValue) { g.SetUnitDistance(static_cast<TUnitDistance>(aValue)); }},
        {cbSpeed, masks({TMask::CC, TMask::CCc, TMask::CCcc}), MaskExample,
         [](const TGeneralSettings& g) { return static_cast<int>(g.FormatSpeed()); },
         [](TGeneralSettings& g, int aValue) { g.SetFormatSpeed(static_cast<TMask>(aValue)); }},
        {cbUnitSpeed,
         [] {
             return std::vector<int>{static_cast<int>(TUnitSpeed::suKnots),
                                     static_cast<int>(TUnitSpeed::suKMH)};
         },
         [](int aValue, TLanguage aLanguage) {
             return TUnitSpeedHelper::ToString(static_cast<TUnitSpeed>(aValue), aLanguage);
         },
         [](const TGeneralSettings& g) { return static_cast<int>(g.UnitSpeed()); },
         [](TGeneralSettings& g, int aValue) { g.SetUnitSpeed(static_cast<TUnitSpeed>(aValue)); }},
        {cbTime, masks({TMask::HHmm, TMask::HHmmss}), MaskExample,
         [](const TGeneralSettings& g) { return static_cast<int>(g.FormatTime()); },
         [](TGeneralSettings& g, int aValue) { g.SetFormatTime(static_cast<TMask>(aValue)); }},
    };
    // The lambda keeps an index and looks the row up when the signal arrives. That holds as long
    // as fLists keeps its order and size after this point.
    for (std::size_t i = 0; i < fLists.size(); ++i)
        connect(fLists[i].Box, &QComboBox::currentIndexChanged, this, [this, i] { ListChanged(fLists[i]); });
}

// The page is added to the owner's layout only if there is one, and is filled before it is shown.
// The returned page belongs to aOwner through Qt parenting; with a null owner the caller has to
// delete it.
TFrameSettings_General* TFrameSettings_General::Edit(QWidget* aOwner, TGeneralSettings* aGeneral) {
    auto* page = new TFrameSettings_General(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetGeneral(aGeneral);
    page->show();
    return page;
}

void TFrameSettings_General::Register() {
    RegisterSettingsPage(
        TSettingsType::stGeneralSettings, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            // An object of another type becomes a null group here: the page still opens, but its
            // lists stay empty and nothing is written.
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TGeneralSettings*>(aObject));
        });
}

// The group is not owned and must outlive its use here. Passing null leaves the controls as they
// were, while the handlers stop writing.
void TFrameSettings_General::SetGeneral(TGeneralSettings* aValue) {
    fGeneral = aValue;
    Display();
}

void TFrameSettings_General::Display() {
    if (!fGeneral)
        return;
    cbLanguage_LangMan->setMinimumWidth(cbPositionFormat->width());
    // setChecked and the list refills emit the same signals as a user's change. The guard lasts to
    // the end of the function, so the handlers that ask CanUpdate() are covered throughout.
    TDisplayingGuard guard(*this);
    cbLanguage_LangMan->Reload();
    RebuildLists();
    cbLogGPS->setChecked(fGeneral->LogGPS());
    cbLogUsage->setChecked(fGeneral->LogUsage());
    cbLogShowOnExit->setChecked(fGeneral->LogShowOnExit());
    cbSaveLogPerSession->setChecked(fGeneral->SaveLogPerSession());
    cbPreventSleep->setChecked(fGeneral->PreventSleep());
}

// Needs a non-null fGeneral and a guard held by the caller; Display and ChangeLanguage see to
// both.
void TFrameSettings_General::RebuildLists() {
    for (const TFormatList& list : fLists)
        RebuildList(list);
}

// Refills one box in the group's language and selects the stored value. Adding the first item to
// an empty box makes it current and emits a signal. Unguarded, ListChanged would then write the
// first value before Stored is read: a stored HHmmss would turn into HHmm.
void TFrameSettings_General::RebuildList(const TFormatList& aList) {
    const TLanguage language = fGeneral->Language();
    aList.Box->clear();
    for (int value : aList.Values())
        aList.Box->addItem(aList.Example(value, language));
    // No entry is selected when the stored value is outside the list's set.
    const std::vector<int> values = aList.Values();
    const int stored = aList.Stored(*fGeneral);
    // The test is on the values, as findText compares texts only. With DDDd stored, the direction
    // box selects its second entry, index 1; a mask not in the row gives -1, which also clears the
    // automatic selection of the first item.
    const bool offered = std::find(values.begin(), values.end(), stored) != values.end();
    aList.Box->setCurrentIndex(offered ? aList.Box->findText(aList.Example(stored, language)) : -1);
}

// Finds the value again by its text: choosing the second direction compares the text with the
// example for DDD, then with that for DDDd, and writes DDDd. The texts must therefore have been
// built in the group's present language, and the first match wins if two examples are equal. An
// index below 0, as after clear(), is ignored.
void TFrameSettings_General::ListChanged(const TFormatList& aList) {
    if (!CanUpdate() || !fGeneral || aList.Box->currentIndex() < 0)
        return;
    const QString chosen = aList.Box->currentText();
    for (int value : aList.Values())
        if (aList.Example(value, fGeneral->Language()) == chosen) {
            aList.Write(*fGeneral, value);
            return;
        }
}

void TFrameSettings_General::cbLanguage_LangManChangeLanguage() {
    ChangeLanguage(cbLanguage_LangMan->CurrentCode());
}

void TFrameSettings_General::ChangeLanguage(const QString& aCode) {
    // An own copy keeps the code stable through the calls below, whatever happens to the string
    // aCode refers to.
    const QString code = aCode;
    // A module given through SetDataModule goes before the global one; with neither, this step is
    // skipped.
    if (TZevroAPIDataModule* module = fModule ? fModule : ZevroAPIDataModule)
        module->SetLanguage(code);
    const TLanguage language = TLanguageHelper::FromISO(code);
    if (language == TLanguage::lngNone || !fGeneral)
        return;
    // The language goes into the group first, because RebuildList reads it from there.
    fGeneral->SetLanguage(language);
    TDisplayingGuard guard(*this);
    RebuildLists();
}
