#include "SettingsTestSupport.h"

#include "uECShapes.h"
#include "uFMX.Encryption.h"
#include "uIniFile.h"
#include "uLayerGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFiles.h"
#include "uMarkerTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace {

// A copy of the fixture folder "layers" (marker files and their neighbours) in a temporary
// folder, so that the tests can write catalog.json and change files.
struct TLayerFolder {
    TLayerFolder() {
        const QDir src(FixturePath("layers"));
        for (const QString& name : src.entryList(QDir::Files))
            WriteFile(Dir.File(name), ReadFile(src.filePath(name)));
        Ini = std::make_unique<TIniFile>(Dir.File("Quillmere.ini"));
    }
    QString Path() const { return Dir.PathWithDelim(); }
    std::unique_ptr<TLayers> MakeLayers(TReports* aReports = nullptr) {
        auto layers = std::make_unique<TLayers>(Ini.get());
        if (aReports)
            layers->fOnHasChanged = [aReports](TObject* Sender, TPropID aProperty) {
                aReports->emplace_back(Sender, aProperty);
            };
        layers->SetRootDir(Path());
        return layers;
    }

    TTempDir Dir;
    std::unique_ptr<TIniFile> Ini;
};

QStringList Names(const TLayers& aLayers) {
    QStringList names;
    for (const TLayer* layer : aLayers.Layers())
        names << layer->GroupName();
    return names;
}

TLayer* ByFile(const TLayers& aLayers, const QString& aFilename) {
    for (TLayer* layer : aLayers.Layers())
        if (layer->Filename() == aFilename)
            return layer;
    return nullptr;
}

// The style object that the marker layers hang on a drawn group, reduced to what a layer asks.
class TTestGroupSettings : public TObject, public TLayerGroupSettings {
public:
    void SetCaptionLanguage(TLanguage aLanguage) override { Language = aLanguage; }
    QString GetCaption() const override { return GroupCaption(Caption, TGroupType::gtLocks, Language); }
    const QImage* GetStateBitmap(TGroupBitmapState aState) const override {
        return aState == TGroupBitmapState::gbDefault ? &Picture : nullptr;
    }
    QString Caption;
    TLanguage Language = TLanguage::lngDutch;
    QImage Picture{4, 4, QImage::Format_ARGB32};
};

TEST(GroupTypes, KeywordsAndCaptions) {
    struct TCase {
        const char* Text;
        TGroupType Expected;
    };
    const TCase cases[] = {
        {" lock ", TGroupType::gtLocks},
        {"Lock", TGroupType::gtLocks},
        {"fuel_station", TGroupType::gtFuelStations},
        {"locks", TGroupType::gtNone},
        {"", TGroupType::gtNone},
        {"none", TGroupType::gtNone},
        {"CITIES3xl", TGroupType::gtCities3XL},
        {"_processing [NOT TO BE DISTRIBUTED]", TGroupType::gtProcessing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGroupTypeHelper::FromString(c.Text), c.Expected);
    }
    EXPECT_EQ(TGroupTypeHelper::ToString(TGroupType::gtMeetinstrument), "instrument");
    EXPECT_EQ(TGroupTypeHelper::ToString(TGroupType::gtProcessing), "_processing [NOT TO BE DISTRIBUTED]");
    EXPECT_EQ(TGroupTypeHelper::Caption(TGroupType::gtLocks), "Sluizen");
    EXPECT_EQ(TGroupTypeHelper::Caption(TGroupType::gtCities3XL), "Steden en dorpen");
    EXPECT_THROW(TGroupTypeHelper::ToString(static_cast<TGroupType>(130)), EQuillError);
    // Every keyword reads back as its own kind, so no two keywords collide.
    for (int i = 0; i < cGroupTypeCount; ++i)
        EXPECT_EQ(TGroupTypeHelper::FromString(TGroupTypeHelper::ToString(static_cast<TGroupType>(i))),
                  static_cast<TGroupType>(i))
            << i;
}

TEST(MarkerFiles, HeaderValuesOfTheFixtureFiles) {
    struct TCase {
        const char* File;
        bool IsMarker;
        bool IsOverlay;
        bool Valid;   // TryGetInitialVisible result
        bool Visible; // its value
        const char* Message;
        const char* DutchName;
        const char* EnglishName;
    };
    const TCase cases[] = {
        {"locks_north.txt", true, false, true, true, "", "Sluizen Noord", "Locks North"},
        {"harbours.txt", true, false, true, false, "", "Havens", "Havens"},
        {"locks_all.txt", true, false, true, true, "", "Alle sluizen", "Alle sluizen"},
        {"bridges.txt", true, false, false, false, "Invalid InitialVisible value: \"maybe\"", "Vaste bruggen",
         "Vaste bruggen"},
        {"readme.txt", false, false, false, false, "", "Onbekend", "Onbekend"},
        {"overlay.txt", false, true, false, false, "", "Onbekend", "Onbekend"},
        {"missing.txt", false, false, false, false, "", "Onbekend", "Onbekend"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = FixturePath(QString("layers/") + c.File);
        EXPECT_EQ(IsMarkerFile(file), c.IsMarker);
        EXPECT_EQ(IsOverlayFile(file), c.IsOverlay);
        bool visible = true;
        QString message = "stale";
        EXPECT_EQ(TryGetInitialVisible(file, visible, message), c.Valid);
        EXPECT_EQ(visible, c.Visible);
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(GetGroupName(file, TLanguage::lngDutch), c.DutchName);
        EXPECT_EQ(GetGroupName(file, TLanguage::lngEnglish), c.EnglishName);
    }
    EXPECT_EQ(GetGroupType(FixturePath("layers/locks_north.txt")), "LOCK");

    const QStringList markers = MarkerFilesInDir(FixturePath("layers/"));
    QStringList names;
    for (const QString& f : markers)
        names << QFileInfo(f).fileName();
    EXPECT_EQ(names, QStringList({"bridges.txt", "harbours.txt", "locks_all.txt", "locks_north.txt"}));
    EXPECT_EQ(OverlayFilesInDir(FixturePath("layers")).size(), 1);
    EXPECT_TRUE(MarkerFilesInDir(FixturePath("no-such-folder/")).isEmpty());
}

TEST(Layers, ListsTheMarkerFilesByDisplayNameWithoutWritingOrReporting) {
    TLogCapture log;
    TLayerFolder folder;
    TReports reports;
    auto layers = folder.MakeLayers(&reports);

    EXPECT_EQ(Names(*layers), QStringList({"Alle sluizen", "Havens", "Sluizen Noord", "Vaste bruggen"}));
    struct TCase {
        const char* File;
        bool Visible;
        TGroupType GT;
    };
    const TCase cases[] = {
        {"locks_all.txt", true, TGroupType::gtLocks},
        {"harbours.txt", false, TGroupType::gtHarbours},
        {"locks_north.txt", true, TGroupType::gtLocks},
        {"bridges.txt", false, TGroupType::gtBridgesFixed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const TLayer* layer = ByFile(*layers, c.File);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Visible(), c.Visible);
        EXPECT_EQ(layer->GT(), c.GT);
        EXPECT_EQ(layer->Parent(), layers.get());
        EXPECT_EQ(layer->GetFullFilename(), folder.Dir.File(c.File));
        EXPECT_FALSE(layer->Loaded());
        EXPECT_FALSE(layer->GetHasError());
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(folder.Ini->SectionExists("layers"));
    EXPECT_FALSE(layers->AllListable());
    const QString expected =
        QString("Unable to read InitialVisible from \"%1\": Invalid InitialVisible value: \"maybe\"")
            .arg(folder.Dir.File("bridges.txt"));
    EXPECT_TRUE(log.Text().contains(expected)) << log.Text().toStdString();

    // The first layer of a kind in display-name order.
    EXPECT_EQ(layers->Layer(TGroupType::gtLocks)->Filename(), "locks_all.txt");
    EXPECT_EQ(layers->Layer(TGroupType::gtCamping), nullptr);

    // A folder that does not exist leaves the list as it was.
    layers->SetRootDir(folder.Dir.File("gone/"));
    EXPECT_EQ(layers->Count(), 4);
}

TEST(Layers, VisibilityIsWrittenAtOnceAndKeptAcrossAReload) {
    TLayerFolder folder;
    const QString iniText = QString("[layers]\nRootDir=%1\n").arg(folder.Path());
    TSettingsFixture fx(iniText.toUtf8());
    fx.Root->LoadProperties();
    TLayers* layers = fx.Root->Layers();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->Count(), 4);
    EXPECT_TRUE(fx.Reports.empty());

    TLayer* north = ByFile(*layers, "locks_north.txt");
    TLayer* harbours = ByFile(*layers, "harbours.txt");
    north->SetVisible(false); // the user hides a layer that starts visible
    harbours->SetVisible(true);
    harbours->SetVisible(true); // an unchanged value is written and reported all the same
    ASSERT_EQ(fx.Reports.size(), 3u);
    for (const auto& [sender, prop] : fx.Reports)
        EXPECT_EQ(prop, TPropID::pidLayer_Visible);
    EXPECT_EQ(fx.Reports[0].first, north);
    EXPECT_EQ(fx.Reports[2].first, harbours);
    EXPECT_EQ(fx.Root->IniFile()->ReadString("layers", "LayerVisible-harbours.txt", ""), "1");
    EXPECT_TRUE(fx.Root->GetHasChanged());
    fx.Root->SaveProperties();

    // A new start on the same file: the stored keys win over the files' InitialVisible.
    TReports reports;
    TSettings again(fx.IniPath, [&](TObject* s, TPropID p) { reports.emplace_back(s, p); });
    again.LoadProperties();
    EXPECT_FALSE(ByFile(*again.Layers(), "locks_north.txt")->Visible());
    EXPECT_TRUE(ByFile(*again.Layers(), "harbours.txt")->Visible());
    EXPECT_TRUE(ByFile(*again.Layers(), "locks_all.txt")->Visible());
    EXPECT_TRUE(reports.empty());
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    EXPECT_TRUE(text.contains("RootDir=" + folder.Path())) << text.toStdString();
    EXPECT_TRUE(text.contains("LayerVisible-locks_north.txt=0")) << text.toStdString();

    // SetLayerVisibility reads every key with the default false.
    again.IniFile()->DeleteKey("layers", "LayerVisible-locks_all.txt");
    again.Layers()->SetLayerVisibility();
    EXPECT_FALSE(ByFile(*again.Layers(), "locks_all.txt")->Visible());
    EXPECT_TRUE(ByFile(*again.Layers(), "harbours.txt")->Visible());
}

TEST(Layers, RememberedVisibilitiesComeBackOnlyForLayersListedAgain) {
    TLayerFolder folder;
    TReports reports;
    auto layers = folder.MakeLayers(&reports);
    ByFile(*layers, "harbours.txt")->SetVisible(true);
    ByFile(*layers, "locks_all.txt")->SetVisible(false);
    layers->SaveVisibilityStates();
    layers->SaveVisibilityStates(); // twice: the first pair of a name counts
    reports.clear();

    // The data reset: the ini section is gone, one file is replaced and a new one arrives.
    folder.Ini->EraseSection("layers");
    QFile::remove(folder.Dir.File("bridges.txt"));
    WriteFile(folder.Dir.File("camping.txt"),
              "Markers\n[GroupSettings]\nGroupType=camping\nInitialVisible=true\n[StartMarkers]\n");
    layers->RefreshLayers();
    EXPECT_FALSE(ByFile(*layers, "harbours.txt")->Visible());
    EXPECT_TRUE(ByFile(*layers, "locks_all.txt")->Visible());

    layers->RestoreVisibilityStates();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(layers->HasVisibilityStates());
    EXPECT_TRUE(ByFile(*layers, "harbours.txt")->Visible());
    EXPECT_FALSE(ByFile(*layers, "locks_all.txt")->Visible());
    EXPECT_TRUE(ByFile(*layers, "locks_north.txt")->Visible());
    EXPECT_TRUE(ByFile(*layers, "camping.txt")->Visible()); // new: keeps its listed value
    // The whole group was saved.
    EXPECT_EQ(folder.Ini->ReadString("layers", "LayerVisible-harbours.txt", ""), "1");
    EXPECT_EQ(folder.Ini->ReadString("layers", "LayerVisible-locks_all.txt", ""), "0");
    EXPECT_EQ(folder.Ini->ReadString("layers", "LayerVisible-camping.txt", ""), "1");
    EXPECT_EQ(folder.Ini->ReadString("layers", "RootDir", ""), folder.Path());

    layers->RestoreVisibilityStates(); // nothing remembered: nothing happens
    EXPECT_TRUE(reports.empty());
}

TEST(Layers, CatalogIsBuiltFromTheListAndWrittenInUTF8) {
    TLayerFolder folder;
    // A caption outside the Windows code page, which the old 8-bit catalogue lost.
    WriteFile(folder.Dir.File("polish.txt"),
              QString("Markers\nCaption=Śluzy Łódź\nGroupType=lock\nInitialVisible=0\n").toUtf8());
    auto layers = folder.MakeLayers();
    ASSERT_EQ(layers->Count(), 5);

    TLocalCatalog* catalog = layers->GetCatalog();
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(layers->GetCatalog(), catalog); // made once
    EXPECT_EQ(catalog->Count(), 5);
    EXPECT_EQ(catalog->fFilename, folder.Dir.File("catalog.json"));
    const TFileCatalogItem* item = catalog->ItemByFilename("POLISH.TXT");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->fTitle, QString("Śluzy Łódź"));
    EXPECT_EQ(item->fAction, TFileAction::faOverwrite);
    EXPECT_EQ(item->fVersionMajor, 0);
    EXPECT_FALSE(QImage::fromData(QByteArray::fromBase64(item->fImageBase64.toLatin1())).isNull());

    const QByteArray bytes = ReadFile(folder.Dir.File("catalog.json"));
    // Letters beyond ASCII are written as \u escapes; the reader gives them back (above).
    EXPECT_TRUE(bytes.contains("\\u015aluzy \\u0141\\u00f3d\\u017a")) << bytes.toStdString();
    for (const char* key :
         {"\"filename\"", "\"title\"", "\"notes\"", "\"versionMajor\"", "\"versionMinor\"", "\"action\"",
          "\"pubDate\"", "\"imageBase64\"", "\"localFile\"", "\"allowLocalFiles\""})
        EXPECT_TRUE(bytes.contains(key)) << key;

    // A second list on the same folder loads the file: same items, same dates.
    auto other = folder.MakeLayers();
    TLocalCatalog* loaded = other->GetCatalog();
    ASSERT_EQ(loaded->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded->Item(i)->fFilename, catalog->Item(i)->fFilename);
        EXPECT_EQ(loaded->Item(i)->fTitle, catalog->Item(i)->fTitle);
        EXPECT_NEAR(loaded->Item(i)->fPubDate, catalog->Item(i)->fPubDate, 1.0 / 86400000 * 2);
    }
}

TEST(Layers, LayersUnknownToTheCatalogLoseTheirStoredVisibility) {
    TLayerFolder folder;
    auto layers = folder.MakeLayers();
    ByFile(*layers, "harbours.txt")->SetVisible(true);
    ByFile(*layers, "locks_north.txt")->SetVisible(false);
    WriteFile(folder.Dir.File("catalog.json"),
              R"({"items":[{"filename":"LOCKS_NORTH.txt","title":"Sluizen Noord","versionMajor":3,)"
              R"("action":"faBackup","pubDate":"2026-03-02T10:00:00.000Z"}],"allowLocalFiles":true})");

    TLocalCatalog* catalog = layers->GetCatalog();
    ASSERT_EQ(catalog->Count(), 1);
    EXPECT_EQ(catalog->Item(0)->fVersionMajor, 3);
    EXPECT_EQ(catalog->Item(0)->fAction, TFileAction::faBackup);
    EXPECT_TRUE(catalog->fAllowLocalFiles);
    EXPECT_EQ(catalog->fFilename, folder.Dir.File("catalog.json"));
    EXPECT_FALSE(folder.Ini->ValueExists("layers", "LayerVisible-harbours.txt"));
    EXPECT_TRUE(folder.Ini->ValueExists("layers", "LayerVisible-locks_north.txt"));

    layers->RefreshLayers();
    EXPECT_FALSE(ByFile(*layers, "harbours.txt")->Visible());    // its InitialVisible again
    EXPECT_FALSE(ByFile(*layers, "locks_north.txt")->Visible()); // still as the user left it
}

TEST(Layers, MalformedCatalogRaisesAndReleasesTheLock) {
    TLayerFolder folder;
    auto layers = folder.MakeLayers();
    const QByteArray cases[] = {"{not json", "[1,2]", R"({"items":[{"versionMajor":"three"}]})",
                                R"({"items":[{"pubDate":"gisteren"}]})", R"({"items":{}})"};
    for (const QByteArray& content : cases) {
        SCOPED_TRACE(content.toStdString());
        WriteFile(folder.Dir.File("catalog.json"), content);
        EXPECT_THROW(layers->GetCatalog(), EQuillError);
        // Another thread gets the lock: it was released on the way out.
        std::atomic<bool> raised = false;
        std::thread t([&] {
            TLocalCatalog copy;
            try {
                layers->SnapshotCatalog(copy);
            } catch (const EQuillError&) {
                raised = true;
            }
        });
        t.join();
        EXPECT_TRUE(raised);
    }
    QFile::remove(folder.Dir.File("catalog.json"));
    EXPECT_EQ(layers->GetCatalog()->Count(), 4);
}

TEST(Layers, UpdateTaskCopiesTheCatalogWhileTheMainThreadRelistsTheFolder) {
    TLayerFolder folder;
    auto layers = folder.MakeLayers();
    std::atomic<bool> stop = false;
    std::atomic<int> copies = 0;
    std::atomic<bool> failed = false;
    std::thread task([&] {
        while (!stop) {
            TLocalCatalog copy;
            try {
                layers->SnapshotCatalog(copy);
            } catch (...) {
                failed = true;
            }
            if (copy.Count() != 4)
                failed = true;
            ++copies;
            // The next copy builds the catalogue again from the list.
            layers->DestroyCatalog();
            QFile::remove(folder.Dir.File("catalog.json"));
        }
    });
    for (int i = 0; i < 200 && !failed; ++i) {
        layers->RefreshLayers();
        layers->UpdateLanguage(TLanguage::lngEnglish);
    }
    EXPECT_TRUE(WaitFor([&] { return copies > 5; }));
    stop = true;
    task.join();
    EXPECT_FALSE(failed);

    // The result of a fetch comes back on the main thread and is saved.
    TLocalCatalog result;
    layers->SnapshotCatalog(result);
    // The copy knows where the catalogue lives: the fetch downloads into that folder.
    EXPECT_EQ(result.fFilename, folder.Dir.File("catalog.json"));
    EXPECT_EQ(result.Path(), folder.Dir.Path() + "/");
    result.Item(0)->fVersionMajor = 7;
    layers->ReplaceCatalog(result);
    EXPECT_EQ(layers->GetCatalog()->Item(0)->fVersionMajor, 7);
    TLocalCatalog reread;
    reread.LoadFromJSONFile(folder.Dir.File("catalog.json"));
    EXPECT_EQ(reread.Item(0)->fVersionMajor, 7);
}

TEST(Layers, DrawnGroupsGiveShapesPointsPicturesAndCaptions) {
    TLayerFolder folder;
    auto layers = folder.MakeLayers();
    TECShapes lockShapes("LOCK"), harbourShapes("harbour");
    TTestGroupSettings settings;
    settings.Caption = "NL=Sluizen Noord|EN=Locks North";
    lockShapes.SetData(&settings);
    lockShapes.Markers().Add(52.1, 5.1);
    harbourShapes.Markers().Add(52.3, 5.2);
    harbourShapes.Markers().Add(52.4, 5.3);
    TLayer* north = ByFile(*layers, "locks_north.txt");
    TLayer* harbours = ByFile(*layers, "harbours.txt");
    north->SetShapes(&lockShapes);
    harbours->SetShapes(&harbourShapes);
    north->SetLoadTime(15);
    harbours->SetLoadTime(27);

    EXPECT_EQ(layers->LayerByShapes(&harbourShapes), harbours);
    EXPECT_EQ(layers->PointCount({TGroupType::gtLocks, TGroupType::gtHarbours}), 3);
    EXPECT_EQ(layers->PointCount({TGroupType::gtHarbours}), 2);
    EXPECT_EQ(layers->PointCount({TGroupType::gtCamping}), 0);
    EXPECT_EQ(layers->GetLoadTime(), 42);
    EXPECT_EQ(north->GetBitmap(), &settings.Picture);
    EXPECT_EQ(harbours->GetBitmap(), nullptr); // its group carries no group settings

    layers->UpdateLanguage(TLanguage::lngEnglish);
    EXPECT_EQ(settings.Language, TLanguage::lngEnglish);
    EXPECT_EQ(north->GroupName(), "Locks North");
    EXPECT_EQ(harbours->GroupName(), "Havens");
}

TEST(Layers, FactoryResetErasesTheSectionAndListsTheDefaultFolder) {
    TLogCapture log;
    TLayerFolder folder;
    const QString saved = gLayerDir;
    gLayerDir = folder.Path();
    TTempDir other;
    folder.Ini->WriteString("layers", "RootDir", other.PathWithDelim());
    folder.Ini->WriteString("layers", "LayerVisible-locks_all.txt", "0");
    TLayers layers(folder.Ini.get());
    layers.LoadProperties();
    EXPECT_EQ(layers.Count(), 0);
    layers.FactoryReset();
    EXPECT_EQ(layers.RootDir(), folder.Path());
    EXPECT_EQ(layers.Count(), 4);
    EXPECT_TRUE(ByFile(layers, "locks_all.txt")->Visible());
    EXPECT_FALSE(folder.Ini->SectionExists("layers"));
    EXPECT_TRUE(log.Text().contains("TLayers.FactoryReset"));
    gLayerDir = saved;
}

} // namespace

TEST(Layers, SwitchingVisibilityWritesTheFileWithoutASave) {
    TLayerFolder folder;
    const QString iniText = QString("[layers]\nRootDir=%1\n").arg(folder.Path());
    TSettingsFixture fx(iniText.toUtf8());
    fx.Root->LoadProperties();
    TLayer* harbours = ByFile(*fx.Root->Layers(), "harbours.txt");
    ASSERT_NE(harbours, nullptr);
    harbours->SetVisible(true);
    // On disk already, as a program that dies now would leave it.
    TIniFile onDisk(fx.IniPath);
    EXPECT_EQ(onDisk.ReadString("layers", "LayerVisible-harbours.txt", ""), "1");
    harbours->SetVisible(false);
    EXPECT_EQ(TIniFile(fx.IniPath).ReadString("layers", "LayerVisible-harbours.txt", ""), "0");
}

TEST(Layers, LayerKeyTextComesFromTheSettingsWithTheBuiltInDefault) {
    TLayerFolder folder;
    {
        TLayers layers(folder.Ini.get());
        layers.LoadProperties();
        EXPECT_EQ(GetKeyDerivationText(), DefaultKeyDerivationText()) << "no key in the file";
        layers.SaveProperties();
        EXPECT_FALSE(folder.Ini->ValueExists("layers", "LayerKeyText")) << "the default is not written out";
    }
    folder.Ini->WriteString("layers", "LayerKeyText", "installation text");
    {
        TLayers layers(folder.Ini.get());
        layers.LoadProperties();
        EXPECT_EQ(GetKeyDerivationText(), QStringLiteral("installation text"));
        layers.SaveProperties();
        EXPECT_EQ(folder.Ini->ReadString("layers", "LayerKeyText", ""), QStringLiteral("installation text"))
            << "kept through a save";
    }
    SetKeyDerivationText(DefaultKeyDerivationText());
}
