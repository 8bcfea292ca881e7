// Source definitions, their list and SourceProfiles.json in real files, and the
// connectivity test thread with its calls to the main thread.

#include "TestSupport.h"
#include "uNMEASource.h"
#include "uNMEASourceKinds.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_Track.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <nlohmann/json.hpp>

#include <thread>

namespace {

// Keeps the notifications in the order they arrive. The stored pointers may outlive their sources
// after a deletion, so compare them but do not dereference them.
struct TObserver : INMEASourceObserver {
    std::vector<std::pair<TNMEASource*, TNMEASourceAction>> Calls;
    void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) override {
        Calls.emplace_back(aSource, aAction);
    }
};

// Reads the file from disk without going through TNMEASources, so a mistake made alike in saving
// and loading cannot hide itself.
TJSONValue ParseFile(const TTempDir& aDir, const QString& aName) {
    return TJSONValue::parse(aDir.Read(aName).toStdString());
}

} // namespace

TEST(NMEASources, SaveAndLoadKeepIdsPreferencesAndSettings) {
    TTempDir dir;
    const QString file = dir.File("SourceProfiles.json");
    {
        // The inner scope destroys this list before the file is read back. What the second list
        // holds can then only come from the file.
        TNMEASources list;
        auto* a = list.AddSource<TNMEASource_TCP>();
        auto* b = list.AddSource<TNMEASource_TCP>();
        auto* c = list.AddSource<TNMEASource_File>();
        EXPECT_EQ(a->ID(), 0);
        EXPECT_EQ(b->ID(), 1);
        EXPECT_EQ(c->ID(), 2);
        // Frees id 1 between two ids still in use; the track source added below must get 1, not 3.
        list.DeleteSource(b);
        a->SetDisplayName("Masthead");
        a->fHost = "192.168.4.1";
        a->fPort = 10110;
        a->fAutoReconnect = true;
        a->Options().SetForAISData(true);
        c->fFilename = "/tmp/trip.nmea";
        // Set on purpose: the loaded recording must come back without it.
        c->Options().SetStartWithApp(true);
        // Refers to the id of the file source, not to its position in the list, which is 1 after
        // the deletion.
        list.SetPreferredNavigationSourceID(2);
        list.SetAutoDetect(false);
        auto* track = list.AddSource<TNMEASource_Track>();
        // This flag is what keeps the track source out of the saved file.
        track->Helpers().fCanSave = false;
        EXPECT_EQ(track->ID(), 1); // the deleted source's id is free again
        list.SaveToFile(file);
    }
    const TJSONValue saved = ParseFile(dir, "SourceProfiles.json");
    ASSERT_EQ(saved["sources"].size(), 2u); // the track source is never written
    // Compares the text of the entry, so the order of the keys counts as well as the values. The
    // three raw strings join into one line of JSON.
    EXPECT_EQ(
        saved["sources"][0].dump(),
        R"({"classtype":"TNMEASource_TCP","displayname":"Masthead","id":0,"options":{"fornavigationdata":false,)"
        R"("fornavigationdatavdo":false,"foraisdata":true,"startwithapp":false,"usechecksumvalidation":false},)"
        R"("host":"192.168.4.1","port":10110,"autoreconnect":true})");
    EXPECT_EQ(dir.Read("SourceProfiles.json").left(17), "{\n  \"sources\": [\n"); // indented by 2

    TNMEASources list;
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    // Ids are kept across the gap: the second entry comes back as 2, not renumbered to 1.
    EXPECT_EQ(list.Items(0)->ID(), 0);
    EXPECT_EQ(list.Items(1)->ID(), 2);
    EXPECT_EQ(list.PreferredNavigationSourceID(), 2);
    // A preference that was never set reads back as -1.
    EXPECT_EQ(list.PreferredAISSourceID(), -1);
    EXPECT_FALSE(list.AutoDetect());
    const auto* tcp = dynamic_cast<TNMEASource_TCP*>(list.ByID(0));
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->fHost, "192.168.4.1");
    EXPECT_EQ(tcp->SettingsAsString(), "Host=192.168.4.1; Port=10110; Autoreconnect=True");
    EXPECT_TRUE(tcp->Options().ForAISData());
    // A recording never starts with the program, whatever the file says.
    const auto* recorded = dynamic_cast<TNMEASource_File*>(list.ByID(2));
    ASSERT_NE(recorded, nullptr);
    EXPECT_FALSE(recorded->Options().StartWithApp());
    EXPECT_EQ(recorded->fFilename, "/tmp/trip.nmea");

    // Deleting the preferred source clears the preference on the next save.
    list.DeleteSource(list.ByID(2));
    // Without a name, the list is saved to the file it was loaded from.
    list.SaveToFile();
    EXPECT_EQ(ParseFile(dir, "SourceProfiles.json")["preferrednavigationsourceid"], -1);
}

TEST(NMEASources, EntriesOfTheFile) {
    TTempDir dir;
    // Seven entries, of which four become sources: the first two, the serial one and the TCP one
    // with id 5. The entry without a class and the bare number 42 are dropped, and the unheard
    // kind is set aside. None of them may stop the entries that follow from loading.
    const QString file = dir.Write("SourceProfiles.json", R"({"sources":[
        {"classtype":"TNMEASource_TCP","displayname":"A","id":3},
        {"classtype":"TNMEASource_Manual","displayname":"B","id":3,"nmea":"$GPRMC","options":{"startwithapp":true}},
        {"displayname":"no class","id":7},
        {"classtype":"TNMEASource_Unheard","displayname":"other kind","id":9},
        {"classtype":"TNMEASource_COM","displayname":"Serial GPS","id":4,"port":"ttyUSB0","baud":"4800"},
        {"classtype":"TNMEASource_TCP","id":5,"port":"not a number"},
        42],
        "usechecksumvalidation":true,"preferredaissourceid":3})");
    TNMEASources list;
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0)->DisplayName(), "A");
    EXPECT_EQ(list.Items(0)->ID(), 3);
    EXPECT_EQ(list.Items(1)->DisplayName(), "B");
    EXPECT_EQ(list.Items(1)->ID(), 0); // its id was taken: the smallest free one
    // The file says true for this entry, yet a manual source does not start with the program
    // either.
    EXPECT_FALSE(list.Items(1)->Options().StartWithApp());
    // The entry has no delay, so the default of 500 remains.
    EXPECT_EQ(dynamic_cast<TNMEASource_Manual*>(list.Items(1))->fDelay, 500);
    // Serial settings that the entry lacks show as "default" here.
    EXPECT_EQ(list.Items(2)->SettingsAsString(),
              "COM=ttyUSB0; Baud=4800; Parity=default; Databits=default; Stopbits=default");
    EXPECT_TRUE(list.Items(3)->DisplayName().isEmpty()); // a missing string is empty
    // A port of the wrong JSON type becomes 0; the source itself is still loaded.
    EXPECT_EQ(dynamic_cast<TNMEASource_TCP*>(list.Items(3))->fPort, 0);
    EXPECT_TRUE(list.UseChecksumValidation());
    EXPECT_EQ(list.PreferredAISSourceID(), 3);

    // Kinds this build does not read are written back unchanged, so saving loses none of
    // the user's sources.
    list.SaveToFile();
    const TJSONValue saved = ParseFile(dir, "SourceProfiles.json");
    // The four loaded sources plus the one of unknown kind. The entry without a class and the 42
    // are not written back.
    ASSERT_EQ(saved["sources"].size(), 5u);
    // Entries of unknown kind come after the loaded sources, so this one moves from fourth place
    // in the old file to last.
    EXPECT_EQ(saved["sources"][4]["classtype"], "TNMEASource_Unheard");
    EXPECT_EQ(saved["sources"][2]["port"], "ttyUSB0");
}

TEST(NMEASources, ADamagedFileIsKeptAndNeverOverwrittenByAnEmptyList) {
    TTempDir dir;
    // One text breaks off in the middle of a string and is no JSON at all; the other is valid
    // JSON, but an array where an object is needed. Both must be treated as damage.
    struct TCase {
        const char* Why;
        QByteArray Text;
    } cases[] = {
        {"not JSON", R"({"sources":[{"classtype":"TNMEASource_TCP","displayname":"Mast")"},
        {"not an object", R"([{"classtype":"TNMEASource_TCP"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // Puts the damaged text back, because the case before ended with a successful save to this
        // same file.
        const QString file = dir.Write("SourceProfiles.json", c.Text);
        TNMEASources list;
        list.LoadFromFile(file);
        EXPECT_EQ(list.Count(), 0);
        // Stops the test here if there is no copy, since the next line opens it by this name.
        ASSERT_FALSE(list.DamagedCopy().isEmpty());
        EXPECT_EQ(ReadFile(list.DamagedCopy()), c.Text);
        EXPECT_TRUE(list.SaveBlocked());
        // The engine saves after a preference change of its own: the file stays.
        list.SaveToFile();
        // The list is empty at this point. Were this save not held back, it would replace the
        // user's text with no sources.
        EXPECT_EQ(dir.Read("SourceProfiles.json"), c.Text);
        // Once the user adds a source, the list is theirs and is saved.
        list.AddSource<TNMEASource_TCP>()->SetDisplayName("New");
        list.SaveToFile();
        EXPECT_EQ(ParseFile(dir, "SourceProfiles.json")["sources"][0]["displayname"], "New");
        // Clears the copy away so that the next case starts without one. The list still knows its
        // name after the save.
        QFile::remove(list.DamagedCopy());
    }
    // A missing file keeps the list.
    TNMEASources list;
    list.AddSource<TNMEASource_TCP>();
    // A missing file is no damage: it neither empties the list nor blocks saving.
    list.LoadFromFile(dir.File("none.json"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.SaveBlocked());
}

TEST(NMEASources, UniqueDisplayNames) {
    // The plain name is given out only while no numbered form of it exists. With just "GPS device
    // (1)" in the list the answer is "GPS device (2)", and with (2) and (3) present it is (4),
    // although (1) is free.
    struct TCase {
        std::vector<QString> Existing;
        const char* Wanted;
        const char* Expected;
    } cases[] = {
        {{}, "GPS device", "GPS device"},
        {{"AIS device"}, "GPS device", "GPS device"},
        {{"GPS device", "GPS device (1)"}, "GPS device", "GPS device (2)"},
        // After a deletion the count names a source that exists.
        {{"GPS device (1)"}, "GPS device", "GPS device (2)"},
        {{"GPS device (2)", "GPS device (3)"}, "GPS device", "GPS device (4)"},
        {{"gps device"}, "GPS device", "GPS device"}, // case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Wanted);
        TNMEASources list;
        for (const QString& name : c.Existing)
            list.AddSource<TNMEASource_TCP>()->SetDisplayName(name);
        const QString unique = list.GetUniqueDisplayname(c.Wanted);
        EXPECT_EQ(unique, c.Expected);
        // Checks the real rule apart from the expected text: no source in the list may already
        // have the returned name.
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_NE(list.Items(i)->DisplayName(), unique);
    }
}

TEST(NMEASources, ObserversDeliveryAndTraffic) {
    // Declared before the list, so it is still there when the list is destroyed.
    TObserver observer;
    TNMEASources list;
    list.RegisterObserver(&observer);
    // Registering the same observer again has no effect. The three changes below give three calls,
    // not six.
    list.RegisterObserver(&observer);
    auto* a = list.AddSource<TNMEASource_TCP>();
    a->SetDisplayName("x");
    a->Options().SetForNavigationData(true);
    a->Options().SetForNavigationData(true); // unchanged: no event
    // One call for adding the source, one for its name and one for the option that really changed.
    ASSERT_EQ(observer.Calls.size(), 3u);
    EXPECT_EQ(observer.Calls[0].second, TNMEASourceAction::saAdd);
    EXPECT_EQ(observer.Calls[2].second, TNMEASourceAction::saChange);
    // While a source is marked as saving, its changes are not reported, and they are not made up
    // for afterwards: the count stays at 3 after the mark is taken off.
    a->SetIsSaving(true);
    a->SetDisplayName("y");
    a->SetIsSaving(false);
    EXPECT_EQ(observer.Calls.size(), 3u);

    // Delivery selection.
    auto* b = list.AddSource<TNMEASource_TCP>();
    b->Options().SetForNavigationData(true);
    list.SetSourceDeliveringNavigationData(b);
    // Being selected is not enough. The list names a delivering source only once that source runs,
    // which is why the same call returns b after SetIsRunning.
    EXPECT_EQ(list.DeliversNavigationData(), nullptr); // not running
    b->SetIsRunning(true);
    // A time-out of 0 does not wait, so this passes only if SetIsRunning has already signalled the
    // start.
    EXPECT_TRUE(b->WaitForStarted(0));
    EXPECT_EQ(list.DeliversNavigationData(), b);
    // Null takes the selection away and must also reset the flag on the source that had it.
    list.SetSourceDeliveringNavigationData(nullptr);
    EXPECT_FALSE(b->Helpers().fDeliversNavigationData);

    // Sentence types seen make traffic.
    EXPECT_FALSE(a->GetExpectedTrafficAvailable());
    // The start of the line is enough to tell the type; no complete sentence or checksum is needed
    // here.
    a->TrackSentenceType("$GPRMC,1");
    a->TrackSentenceType("!AIVDM,1");
    EXPECT_TRUE(a->DetectedTraffic().Contains(TTrafficType::ttNavigationData));
    EXPECT_TRUE(a->DetectedTraffic().Contains(TTrafficType::ttAISData));
    EXPECT_TRUE(a->NMEAAvailable());
    EXPECT_TRUE(a->GetExpectedTrafficAvailable());
    // Now VDO data is expected as well and none was seen. The result stays true, so not each
    // expected kind has to be present.
    a->Options().SetForNavigationData_VDO(true);
    EXPECT_TRUE(a->GetExpectedTrafficAvailable());

    // A change on another thread reaches the observers on the main thread, unless the
    // source is gone by then.
    observer.Calls.clear();
    // The thread has ended before the main thread handles anything, so the notification is still
    // queued and WaitFor must let it run.
    std::thread([&] { a->HasChanged(); }).join();
    ASSERT_TRUE(WaitFor([&] { return observer.Calls.size() == 1; }));
    EXPECT_EQ(observer.Calls[0].first, a);
    // The change of b is queued but not yet delivered when b is deleted. The count of 2 is then
    // the change of a plus the deletion; a third call would be a notification for a source that no
    // longer exists.
    std::thread([&] { b->HasChanged(); }).join();
    list.DeleteSource(b);
    QCoreApplication::processEvents();
    ASSERT_EQ(observer.Calls.size(), 2u);
    EXPECT_EQ(observer.Calls[1].second, TNMEASourceAction::saDelete);
    list.UnRegisterObserver(&observer);
}

TEST(NMEASource, ConnectivityTestCallbacks) {
    TNMEASources list;
    auto* track = list.AddSource<TNMEASource_Track>();
    std::vector<QString> calls;
    bool done = false;
    track->StartCheckConnectivity([&](TNMEASource*) { calls.push_back("start"); },
                                  [&](TNMEASource* aSource, bool aSuccess) {
                                      EXPECT_EQ(aSource, track);
                                      calls.push_back(aSuccess ? "ok" : "failed");
                                      done = true;
                                  });
    // The main thread has handled no events since the start, so the check still counts as running,
    // however fast its thread is.
    EXPECT_TRUE(track->GetIsCheckingConnectivity());
    // A second test while the first runs is refused and calls nothing.
    track->StartCheckConnectivity([&](TNMEASource*) { calls.push_back("second start"); },
                                  [&](TNMEASource*, bool) { calls.push_back("second done"); });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // Both callbacks ran once and in this order, and the refused test added nothing.
    EXPECT_EQ(calls, (std::vector<QString>{"start", "ok"}));
    EXPECT_TRUE(track->NMEAAvailable());
    EXPECT_TRUE(track->DetectedTraffic().Contains(TTrafficType::ttNavigationData));
    EXPECT_TRUE(track->WaitForConnectivityCheckToFinish(1000));
    ASSERT_TRUE(WaitFor([&] { return !track->GetIsCheckingConnectivity(); })); // the thread is forgotten

    // Cancelled before its start callback ran: neither callback runs.
    calls.clear();
    // No events are handled between this start and the cancel, so a start callback posted by the
    // thread is still waiting when the cancel comes.
    track->StartCheckConnectivity([&](TNMEASource*) { calls.push_back("start"); },
                                  [&](TNMEASource*, bool) { calls.push_back("done"); });
    ASSERT_TRUE(track->GetIsCheckingConnectivity()); // this one was accepted
    track->CancelCheckConnectivity();
    EXPECT_FALSE(track->GetIsCheckingConnectivity());
    // With no check left to wait for, this reports success.
    EXPECT_TRUE(track->WaitForConnectivityCheckToFinish(2000));
    // Gives anything still queued several chances to run before the list of calls is declared
    // empty.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}
