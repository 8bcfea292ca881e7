// The map, route, track and general settings, the route-service registry, the user scale, the
// long-value ini helpers and the settings-page titles and factory.

#include "SettingsTestSupport.h"

#include "uAISSettings.h"
#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uGeneralSettings.h"
#include "uGroupScaling.h"
#include "uIniFile.h"
#include "uIniFileLongStrings.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uRouteSettings.h"
#include "uSettingsFactory.h"
#include "uSettingsType_Helper.h"
#include "uTrackSettings.h"

namespace {

TEST(MapSettings, MaxDaysInCacheKeepsTheStoredValue) {
    TSettingsFixture fx(QByteArray("[map]\nMaxDaysInCache=30\n"));
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
    TMapSettings& map = *fx.Root->MapSettings();
    EXPECT_EQ(map.MaxDaysInCache(), 30);
    // The new value goes through a save and a fresh load, so the last check sees what the file
    // holds and not what the setter left in memory.
    map.SetMaxDaysInCache(14);
    fx.Root->SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("MaxDaysInCache=14\n"));
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
    EXPECT_EQ(map.MaxDaysInCache(), 14);
}

TEST(MapSettings, ScaleFactorIsTheUserScaleAtOnce) {
    // The scale is a global that other tests share. It is set to a known value here and put back
    // at the end.
    gUserScale = 1.0f;
    double scale = 0;
    DoGetScale(2.0, scale);
    EXPECT_DOUBLE_EQ(scale, 2.0);

    TSettingsFixture fx(QByteArray("[map]\nScaleFactor=125\n"));
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
    // The ini file holds a percentage: 125 becomes a factor of 1.25, and a base scale of 2.0
    // becomes 2.5. In the other direction, 1.5 is saved as 150.
    EXPECT_FLOAT_EQ(gUserScale, 1.25f);
    DoGetScale(2.0, scale);
    EXPECT_DOUBLE_EQ(scale, 2.5);

    fx.Root->MapSettings()->SetScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(gUserScale, 1.5f);
    // The new scale takes effect through the global, and no property report is sent for it.
    EXPECT_TRUE(fx.Reports.empty());
    fx.Root->SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("ScaleFactor=150\n"));
    gUserScale = 1.0f;
}

// A catalogue of the offline-areas kind, as that subsystem plugs it in.
class TRecordingCatalog : public TCustomLocalAreaCatalog {
public:
    // Calls go into a list owned by the test, because the catalogue itself belongs to the
    // settings. The list must outlive the catalogue.
    explicit TRecordingCatalog(std::vector<QString>& aCalls) : fCalls(aCalls) {}
    void LoadFromFile(const QString& aFilename) override {
        // The name is remembered so that a later save can record which file it was meant for.
        fFilename = aFilename;
        fCalls.push_back("load " + aFilename);
    }
    void SaveToFile() override { fCalls.push_back("save " + fFilename); }
    void Clear() override { fCalls.push_back("clear"); }
    void ToLog() override { Log("one area"); }
    QString Filename() const override { return fFilename; }

private:
    std::vector<QString>& fCalls;
    QString fFilename;
};

TEST(MapSettings, AreaCatalogueIsLoadedSavedClearedAndLogged) {
    std::vector<QString> calls;
    // The factory is a static member that refers to a local vector. It must be cleared before the
    // test returns, or a later fixture would write into a vector that is gone.
    TCustomLocalAreaCatalog::Factory = [&](const QString&) {
        return std::make_unique<TRecordingCatalog>(calls);
    };
    {
        // The inner block destroys the settings, and the catalogue with them, before the factory
        // is cleared and the vector goes.
        TSettingsFixture fx(QByteArray("[map]\nAreaCatalog=/data/areas.area\n"));
        fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
        // Changes the group so that SaveProperties has something to save. The catalogue is saved
        // along with it.
        fx.Root->MapSettings()->SetZoomlevel(9);
        fx.Root->SaveProperties();
        TLogCapture log;
        fx.Root->MapSettings()->ToLog();
        EXPECT_TRUE(log.Text().contains("MapSettings - START"));
        EXPECT_TRUE(log.Text().contains("one area"));
        EXPECT_TRUE(log.Text().contains("MapSettings - END"));
        fx.Root->FactoryReset(false);
        // The order matters: a reset first clears the loaded areas and then loads the catalogue
        // under its default name. The path from the ini file must not come back.
        EXPECT_EQ(calls, (std::vector<QString>{"load /data/areas.area", "save /data/areas.area", "clear",
                                               "load " + gLocalAreaCatalogFilename}));
    }
    TCustomLocalAreaCatalog::Factory = nullptr;
}

TEST(RouteSettings, ScalesColoursAndTheRegistry) {
    TSettingsFixture fx(
        QByteArray("[routesettings]\nRouteFillColor=21474836480\nPointsOnRouteSensitivity=abc\n"));
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgRouteSettings});
    TRouteSettings& route = *fx.Root->RouteSettings();
    EXPECT_EQ(route.RouteFillColor(), 0u); // 5 * 2^32 keeps its lower 32 bits
    // "abc" is no number, so the default of 0.2 applies instead of zero.
    EXPECT_DOUBLE_EQ(route.PointsOnRouteSensitivityNM(), 0.2);
    // The value is stored in thousandths and cut off, not rounded: 0.2999 gives 299.9 and is saved
    // as 299. Rounding would give 300.
    route.SetPointsOnRouteSensitivity(0.2999);
    fx.Root->SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("PointsOnRouteSensitivity=299\n"));
}

// A route service as the planners' units register them.
class TTestService : public TRouteService {
public:
    // The GUID is new for each service created, so a test has to ask the service for it and cannot
    // rely on a fixed value.
    TTestService(TIniFile* aIniFile, const QString& aName, TRouteServiceType aType,
                 TRouteModalities aModalities, bool aDefault)
        : TRouteService(aIniFile) {
        SetName(aName);
        SetGUID(QUuid::createUuid());
        SetServiceType(aType);
        SetRouteModalities(aModalities);
        SetIsDefault(aDefault);
    }
};

TEST(RouteSettings, RouteServicesReportThroughTheRouteSettingsAndSaveThemselves) {
    auto& builtIn = TRouteServices::BuiltInServices();
    // A copy, not a reference: the shared list of factories is replaced next and has to be put
    // back when the test ends.
    const auto saved = builtIn;
    // The list holds functions, not services. The registry calls them with its own ini file and
    // keeps their order, which is why Items(1) is the planner further down.
    builtIn = {
        [](TIniFile* ini) {
            return std::make_unique<TTestService>(ini, "Manual", TRouteServiceType::rsManual,
                                                  TRouteModalities{TRouteModality::rmBoat}, false);
        },
        [](TIniFile* ini) {
            return std::make_unique<TTestService>(ini, "Planner", TRouteServiceType::rsAPIService,
                                                  TRouteModalities{TRouteModality::rmBoat}, true);
        },
        [](TIniFile* ini) {
            return std::make_unique<TTestService>(ini, "Cars", TRouteServiceType::rsAPIService,
                                                  TRouteModalities{TRouteModality::rmCar}, false);
        },
    };
    {
        // The planner is switched off in the file. The other two have no section and keep their
        // default.
        TSettingsFixture fx(QByteArray("[routeservice_Planner]\nrouteserviceenabled=0\n"));
        fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgRouteSettings});
        TRouteServices& services = *fx.Root->RouteSettings()->RouteServices();
        ASSERT_EQ(services.Count(), 3);
        TRouteService* planner = services.Items(1);
        EXPECT_FALSE(planner->Enabled());
        // Being the default does not depend on being enabled. The lookup still gives the planner
        // while it is switched off.
        EXPECT_EQ(services.GetDefaultService(), planner);
        EXPECT_EQ(services.ServiceByGUID(planner->GUID()), planner);
        EXPECT_EQ(services.ServiceByGUID(QUuid::createUuid()), nullptr);
        // Nothing passes the three conditions together: Manual has another type, Cars another
        // modality, and Planner is disabled. An empty result must give null and not some fallback.
        EXPECT_EQ(services
                      .Filter(TRouteModalities{TRouteModality::rmBoat},
                              TRouteServiceTypes{TRouteServiceType::rsAPIService},
                              TRouteServiceEnabled::enTRUE)
                      .GetFirstEnabled(),
                  nullptr);
        // Both types are allowed and the enabled state is ignored, so Manual and Planner remain.
        // Cars still drops out on its modality.
        EXPECT_EQ(
            services
                .Filter(TRouteModalities{TRouteModality::rmBoat},
                        TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService},
                        TRouteServiceEnabled::enBOTH)
                .Items.size(),
            2u);

        planner->SetEnabled(true);
        // The report names the service as its sender, not the registry or the settings group, so a
        // listener can tell which planner changed.
        EXPECT_EQ(fx.Reports, (TReports{{planner, TPropID::pidRouteService_Enabled}}));
        EXPECT_FALSE(fx.Root->RouteSettings()->GetHasChanged()); // a service change alone
        // Set by hand, because enabling the service did not mark the group as changed. The group
        // does take over the flag of the registry.
        services.fHasChanged = true;
        EXPECT_TRUE(fx.Root->RouteSettings()->GetHasChanged());
        services.fOnHasChanged(&services); // the registry asks to be saved at once
        const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
        EXPECT_TRUE(text.contains("[routeservice_Planner]\nrouteserviceenabled=1\n"));
        // Saving covers the services that were not touched as well. Cars gets a section with its
        // default of 1, although the file had none.
        EXPECT_TRUE(text.contains("[routeservice_Cars]\nrouteserviceenabled=1\n"));
        EXPECT_FALSE(text.contains("[routesettings]")); // the group itself had no changes
        // The same filter that found nothing before now finds the planner, so it goes by the
        // current state of each service.
        EXPECT_EQ(services
                      .Filter(TRouteModalities{TRouteModality::rmBoat},
                              TRouteServiceTypes{TRouteServiceType::rsAPIService},
                              TRouteServiceEnabled::enTRUE)
                      .GetFirstEnabled(),
                  planner);
    }
    builtIn = saved;
}

TEST(TrackSettings, ETASpeedSourceReadsOnlyOneAsNominal) {
    // Only an exact 1 means nominal. Higher and negative values fall back to average instead of
    // being cast to an enumerator that does not exist.
    for (const auto& [text, expected] :
         std::vector<std::pair<const char*, TETASpeedSource>>{{"0", TETASpeedSource::esAverage},
                                                              {"1", TETASpeedSource::esNominal},
                                                              {"2", TETASpeedSource::esAverage},
                                                              {"-1", TETASpeedSource::esAverage}}) {
        SCOPED_TRACE(text);
        TSettingsFixture fx(QByteArray("[tracksettings]\nETASpeedSource=") + text + "\n");
        fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgTrackSettings});
        EXPECT_EQ(fx.Root->TrackSettings()->ETASpeedSource(), expected);
    }
}

TEST(GeneralSettings, FormBoundsAndUnitsReachTheMaskInfo) {
    struct TCase {
        const char* Content;
        bool HasBounds;
    };
    // Both sizes must be above zero. One good value does not help when the other is 0 or -1, and 1
    // by 1 is the smallest size that counts.
    const TCase cases[] = {
        {"formw=0\nformh=600\n", false}, {"formw=800\nformh=-1\n", false}, {"formw=1\nformh=1\n", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        TSettingsFixture fx(QByteArray("[general]\n") + c.Content);
        fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgGeneralSettings});
        EXPECT_EQ(fx.Root->GeneralSettings()->HasFormBounds(), c.HasBounds);
    }

    // Starts without ini content, so the Dutch language checked next is the default.
    TSettingsFixture fx;
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgGeneralSettings});
    TGeneralSettings& general = *fx.Root->GeneralSettings();
    EXPECT_EQ(general.MaskInfo()->Language(), TLanguage::lngDutch);
    general.SetUnitSpeed(TUnitSpeed::suKMH);
    general.SetUnitDistance(TUnitDistance::duKM);
    general.SetLanguage(TLanguage::lngFrench);
    // The mask info follows the setters at once, without a save or a reload in between.
    EXPECT_EQ(general.MaskInfo()->UnitSpeed(), TUnitSpeed::suKMH);
    EXPECT_EQ(general.MaskInfo()->UnitDistance(), TUnitDistance::duKM);
    EXPECT_EQ(general.MaskInfo()->Language(), TLanguage::lngFrench);
    // One report per setter, in the order of the calls, with the settings group as the sender.
    EXPECT_EQ(fx.Reports, (TReports{{&general, TPropID::pidGeneralSettings_UnitSpeed},
                                    {&general, TPropID::pidGeneralSettings_UnitDistance},
                                    {&general, TPropID::pidGeneralSettings_Language}}));
}

TEST(IniFileLongStrings, LongValuesAreReadWholeUpToTheLimit) {
    TTempDir dir;
    const QString ini = dir.File("Overlays.ini");
    EXPECT_EQ(ReadIniStringLong(ini, "Overlays", "list", "none"), "none"); // no file
    const QString v8191(8191, QChar('a'));
    WriteIniStringLong(ini, "Overlays", "list", v8191);
    EXPECT_EQ(ReadIniStringLong(ini, "Overlays", "list", QString()), v8191);
    EXPECT_EQ(ReadIniStringLong(ini, "Overlays", "other", "dflt"), "dflt");

    // The longest value that can be read back whole. One character more is the failing case below.
    const QString longest(1048574, QChar('b'));
    WriteIniStringLong(ini, "Overlays", "list", longest);
    EXPECT_EQ(ReadIniStringLong(ini, "Overlays", "list", QString()).size(), 1048574);

    // Writing a value that is too long succeeds. It is the read that refuses it, with an error
    // instead of a shortened value.
    WriteIniStringLong(ini, "Overlays", "list", QString(1048575, QChar('c')));
    try {
        ReadIniStringLong(ini, "Overlays", "list", QString());
        // Reached only if nothing was thrown. FAIL records the failure and leaves the test
        // function, and the catch below is not involved.
        FAIL() << "no error for a value of 1048575 characters";
    } catch (const EQuillError& e) {
        EXPECT_EQ(e.Message(), "INI value too large (>1048576 chars) for [Overlays]\\list in " + ini);
    }

    try {
        // Writing does not create missing folders, and the failure is thrown, not swallowed.
        WriteIniStringLong(dir.File("missing/folder/x.ini"), "s", "k", "v");
        FAIL() << "no error for a folder that does not exist";
    } catch (const EQuillError& e) {
        // Just the start of the message is compared, since the text after the path is not fixed
        // here.
        EXPECT_TRUE(e.Message().startsWith("Failed to write [s]\\k to " + dir.File("missing/folder/x.ini")));
    }
}

TEST(SettingsTypeHelper, TitlesOfThePages) {
    // The titles are texts the user sees, so changing one has to be done here as well. Types
    // without a real page title, such as stNone with its dash, are listed too.
    const std::pair<TSettingsType, const char*> titles[] = {
        {TSettingsType::stNone, "-"},
        {TSettingsType::stApplicationSettings, "Applicatie instellingen"},
        {TSettingsType::stGeneralSettings, "Algemeen"},
        {TSettingsType::stMapSettings, "Kaart instellingen"},
        {TSettingsType::stRouteSettings, "Route instellingen"},
        {TSettingsType::stTrackSettings, "Track instellingen"},
        {TSettingsType::stMyShipSettings, "Mijn boot"},
        {TSettingsType::stAccountSettings, "Mijn account"},
        {TSettingsType::stMaps, "Kaarten en overlays"},
        {TSettingsType::stRoutes, "Routes"},
        {TSettingsType::stTracks, "Tracks"},
        {TSettingsType::stLayers, "Legenda"},
        {TSettingsType::stFeedback, "Feedback"},
        {TSettingsType::stHelpOnline, "Hulp en tips"},
        {TSettingsType::stAbout, "Over de app"},
        {TSettingsType::stNews, "Nieuwsberichten"},
        {TSettingsType::stTips, "Tips"},
        {TSettingsType::stUserLayers, "Mijn gegevens"},
        {TSettingsType::stLibrary, "Bibliotheek"},
        {TSettingsType::stNautiloft, "Nautiloft"},
        {TSettingsType::stNMEASourceManager, "Koppelingen"},
    };
    for (const auto& [type, title] : titles) {
        // The first call gives the Dutch text directly, the second goes through the translation.
        EXPECT_EQ(TSettingsTypeHelper::DutchTitle(type), title);
        EXPECT_EQ(TSettingsTypeHelper::ToString(type), title); // no language module: the Dutch text
    }
}

// A page as the user-interface folders register them; records what the factory did to it.
class TTestPage : public TSettingsPage {
public:
    // The owner is stored but not used as a Qt parent. The page belongs to the vector in the test,
    // so nothing deletes it twice.
    TTestPage(QObject* aOwner, TObject* aObject, bool aList) : Owner(aOwner), Object(aObject), List(aList) {}
    void Translate() override { Translated = true; }
    // The answer decides whether the factory also adjusts the header buttons, which HeaderUpdated
    // records.
    bool IsListPage() const override { return List; }
    void UpdateHeaderButtonWidths() override { HeaderUpdated = true; }
    QObject* Owner;
    TObject* Object;
    bool List;
    bool Translated = false;
    bool HeaderUpdated = false;
};

// A document list of its own class, standing in for the lists the pages show.
class TTestList : public TObject {};

TEST(SettingsFactory, CreatesThePageOnlyForTheObjectItEdits) {
    TSettingsFixture fx;
    // Owns the pages for the whole test, and its size tells how many the factory has caused to be
    // made.
    std::vector<std::unique_ptr<TTestPage>> pages;
    auto edit = [&pages](bool aList) {
        // The inner function is called long after edit has returned. It therefore copies the list
        // flag, while the vector is captured by reference and must outlive the registrations.
        return [&pages, aList](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            pages.push_back(std::make_unique<TTestPage>(aOwner, aObject, aList));
            return pages.back().get();
        };
    };
    // Registers a page for each type, even those that should give none. A null result in the table
    // then comes from the rules of the factory and not from a missing registration.
    for (int t = 0; t <= static_cast<int>(TSettingsType::stNMEASourceManager); ++t)
        RegisterSettingsPage(static_cast<TSettingsType>(t), edit(false));
    // Replaces the registration made in the loop. The extra function decides which objects the
    // page accepts, here lists of the test's own class, because these pages edit no settings
    // group.
    RegisterSettingsPage(TSettingsType::stRoutes, edit(true),
                         [](TObject* aObject) { return dynamic_cast<TTestList*>(aObject) != nullptr; });
    RegisterSettingsPage(TSettingsType::stMaps, edit(false),
                         [](TObject* aObject) { return dynamic_cast<TTestList*>(aObject) != nullptr; });

    QObject parent;
    TTestList list;
    TSettings& s = *fx.Root;
    struct TCase {
        TSettingsType Type;
        TObject* Object;
        bool Created;
    };
    // A page is made only if the object is of the class that the page edits. A null object is
    // refused, except for stNMEASourceManager, which needs none. Types such as stNone and stTips
    // give no page even with a valid settings object.
    const TCase cases[] = {
        {TSettingsType::stGeneralSettings, s.GeneralSettings(), true},
        {TSettingsType::stGeneralSettings, s.MapSettings(), false},
        {TSettingsType::stMapSettings, s.MapSettings(), true},
        {TSettingsType::stRouteSettings, s.RouteSettings(), true},
        {TSettingsType::stTrackSettings, s.TrackSettings(), true},
        {TSettingsType::stMyShipSettings, s.MyShip(), true},
        {TSettingsType::stMyShipSettings, nullptr, false},
        {TSettingsType::stAccountSettings, s.AccountSettings(), true},
        {TSettingsType::stFeedback, s.AppSettings(), true},
        {TSettingsType::stHelpOnline, s.AppSettings(), true},
        {TSettingsType::stAbout, s.AppSettings(), true},
        {TSettingsType::stNews, s.AppSettings(), true},
        {TSettingsType::stLibrary, s.AppSettings(), true},
        {TSettingsType::stLibrary, s.AISSettings(), false},
        {TSettingsType::stMaps, s.MapSettings(), false},
        {TSettingsType::stMaps, &list, true},
        {TSettingsType::stRoutes, &list, true},
        {TSettingsType::stUserLayers, s.CollectionsGroup(), true},
        {TSettingsType::stUserLayers, s.AppSettings(), false},
        {TSettingsType::stNone, s.GeneralSettings(), false},
        {TSettingsType::stApplicationSettings, s.AppSettings(), false},
        {TSettingsType::stTips, s.AppSettings(), false},
        {TSettingsType::stTips, nullptr, false},
        {TSettingsType::stNMEASourceManager, nullptr, true},
        {TSettingsType::stNMEASourceManager, s.AppSettings(), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(TSettingsTypeHelper::DutchTitle(c.Type).toStdString());
        // Counting pages shows that the object is checked before a page is built. Looking at the
        // result alone would miss a page that was made and then thrown away.
        const std::size_t before = pages.size();
        TSettingsPage* page = SettingsFactory(&parent, c.Type, c.Object);
        EXPECT_EQ(page != nullptr, c.Created);
        EXPECT_EQ(pages.size(), before + (c.Created ? 1 : 0)); // no page made and dropped
        if (!page)
            continue;
        // The cast holds because the pages registered in this test are all of this class.
        auto* made = static_cast<TTestPage*>(page);
        EXPECT_EQ(made->fSettingsType, c.Type);
        EXPECT_EQ(made->Owner, &parent);
        // The source manager does not get the object passed in, even when there is one. The other
        // pages receive it unchanged.
        EXPECT_EQ(made->Object, c.Type == TSettingsType::stNMEASourceManager ? nullptr : c.Object);
        EXPECT_TRUE(made->Translated);
        // Of the registered pages, just the one for routes says that it is a list page.
        EXPECT_EQ(made->HeaderUpdated, c.Type == TSettingsType::stRoutes);
    }

    // An unregistered page class gives no page.
    UnregisterSettingsPage(TSettingsType::stAbout);
    EXPECT_EQ(SettingsFactory(&parent, TSettingsType::stAbout, s.AppSettings()), nullptr);
    // The registry outlives the test, and its functions refer to the local vector. Without this
    // loop a later call of the factory would use a vector that no longer exists.
    for (int t = 0; t <= static_cast<int>(TSettingsType::stNMEASourceManager); ++t)
        UnregisterSettingsPage(static_cast<TSettingsType>(t));
}

} // namespace
