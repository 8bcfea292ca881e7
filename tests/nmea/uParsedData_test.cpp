/*
 * Exercises the parsed-sentence objects and the keyed list that owns them. Objects are filled
 * through setters or directly through their fields, then cloned, assigned or queried, and read
 * back through the getters. The list tests pass objects in by std::unique_ptr reference and look
 * at the caller's pointer afterwards to learn who owns the object. Errors are compared by their
 * exact text, so rewording a message breaks these tests.
 */
#include "uParsedData.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
// An empty result means that nothing was raised, so a missing error shows up as a mismatch with
// the expected text. Only EQuillError is caught; another exception type escapes and fails the
// test.
template <typename F> QString MessageOf(F&& aCall) {
    try {
        aCall();
    } catch (const EQuillError& e) {
        return e.Message();
    }
    return QString();
}

// Returns the base pointer type because AddOrUpdate takes its argument by reference. Numbers other
// than 1 and 5 are not stored anywhere: Vdx(1, 8) and Vdx(1, 27) build equal objects of the
// undecoded class.
std::unique_ptr<TParsedData> Vdx(int aSource, int aType, TSentenceType aSentence = TSentenceType::stVDM) {
    std::unique_ptr<TParsedVDxData> p;
    switch (aType) {
    case 1:
        p = std::make_unique<TParsedVDxData_1>();
        break;
    case 5:
        p = std::make_unique<TParsedVDxData_5>();
        break;
    default:
        p = std::make_unique<TParsedVDxData>();
        break;
    }
    p->SetSourceID(aSource);
    // Both calls are setters in spite of their names: they fix the sentence type, which is
    // stUnknown until one of them has run.
    if (aSentence == TSentenceType::stVDM)
        p->IsVDM();
    else
        p->IsVDO();
    return p;
}
} // namespace

TEST(Nullable, EmptyUntilSetAndRaisesOnRead) {
    TNullable<double> empty;
    EXPECT_FALSE(empty.HasValue());
    EXPECT_EQ(MessageOf([&] { (void)empty.GetValue(); }), "Value is not set.");
    TNullable<double> zero(0.0);
    EXPECT_TRUE(zero.HasValue());
    EXPECT_EQ(zero.GetValue(), 0.0);
    EXPECT_NE(empty, zero); // an absent field and a field holding zero stay apart
}

TEST(ParsedData, NewObjectsHaveTheirDefaults) {
    TParsedRMCData rmc;
    EXPECT_EQ(rmc.SourceID(), -1);
    EXPECT_EQ(rmc.Generation(), 0u);
    EXPECT_EQ(rmc.UTCTimestamp_Read(), 0.0);
    EXPECT_EQ(rmc.SentenceType(), TSentenceType::stRMC);
    EXPECT_FALSE(rmc.Latitude().HasValue());
    EXPECT_EQ(MessageOf([&] { (void)rmc.Latitude().GetValue(); }), "Value is not set.");

    // The VDx classes start as stUnknown because one class serves both VDM and VDO, while the
    // other classes know their sentence type from construction.
    struct TCase {
        std::unique_ptr<TParsedData> Object;
        TSentenceType Type;
    } cases[] = {
        {std::make_unique<TParsedGGAData>(), TSentenceType::stGGA},
        {std::make_unique<TParsedGLLData>(), TSentenceType::stGLL},
        {std::make_unique<TParsedHDTData>(), TSentenceType::stHDT},
        {std::make_unique<TParsedTXTData>(), TSentenceType::stTXT},
        {std::make_unique<TParsedVTGData>(), TSentenceType::stVTG},
        {std::make_unique<TParsedXDRData>(), TSentenceType::stXDR},
        {std::make_unique<TParsedMDAData>(), TSentenceType::stMDA},
        {std::make_unique<TParsedVDxData>(), TSentenceType::stUnknown},
        {std::make_unique<TParsedVDxData_24>(), TSentenceType::stUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Object->ClassName());
        EXPECT_EQ(c.Object->SentenceType(), c.Type);
        EXPECT_EQ(c.Object->SourceID(), -1);
    }
    EXPECT_EQ(TParsedVDxData().MessageID(), -1);
    EXPECT_EQ(TParsedVDxData_18().MessageID(), 18);
}

TEST(ParsedData, CloneCopiesValuesButNotPrefixOrTalker) {
    TParsedRMCData rmc;
    rmc.SetSourceID(7);
    rmc.SetGeneration(3);
    rmc.SetUTCTimestamp_Read(45000.5);
    rmc.SetTalkerID("GP");
    rmc.SetPrefixType(TPrefixType::ptDollar);
    rmc.fLatitude = 52.5;
    rmc.fStatus = QChar(u'A');
    rmc.fMagVar = -2;
    const auto copy = rmc.Clone();
    // The cast shows that Clone built the same class and not just the common part. The lines below
    // dereference the result, hence the ASSERT.
    const auto* c = dynamic_cast<const TParsedRMCData*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SourceID(), 7);
    EXPECT_EQ(c->Generation(), 3u);
    EXPECT_EQ(c->UTCTimestamp_Read(), 45000.5);
    EXPECT_EQ(c->Latitude().GetValue(), 52.5);
    EXPECT_EQ(c->Status().GetValue(), u'A');
    EXPECT_EQ(c->MagVar().GetValue(), -2);
    EXPECT_FALSE(c->Longitude().HasValue());
    // The source had "GP" and ptDollar, yet the copy reads like a fresh object. Code that needs
    // these two on a copy has to carry them over itself.
    EXPECT_EQ(c->TalkerID(), "");
    EXPECT_EQ(c->PrefixType(), TPrefixType::ptUnknown);

    TParsedTXTData txt;
    txt.fMessageType = 2;
    txt.fText = QString("hello");
    const auto txtCopy = txt.Clone();
    EXPECT_EQ(dynamic_cast<TParsedTXTData&>(*txtCopy).MessageType().GetValue(), 2);
    EXPECT_EQ(dynamic_cast<TParsedTXTData&>(*txtCopy).Text().GetValue(), "hello");

    TParsedVDxData_5 ais;
    ais.fMsg.userid = 351759000;
    std::strcpy(ais.fMsg.name, "EVER DIADEM");
    ais.IsVDO();
    const auto aisCopy = ais.Clone();
    const auto& a = dynamic_cast<TParsedVDxData_5&>(*aisCopy);
    EXPECT_EQ(a.Msg().userid, 351759000);
    // Compares the characters; a plain comparison of the two arrays would compare addresses.
    EXPECT_STREQ(a.Msg().name, "EVER DIADEM");
    EXPECT_EQ(a.MessageID(), 5);
    EXPECT_EQ(a.SentenceType(), TSentenceType::stVDO);
}

TEST(ParsedData, AssignFromAnotherClassRaisesAfterTheCommonFields) {
    TParsedGGAData gga;
    gga.SetSourceID(4);
    gga.SetGeneration(9);
    gga.SetUTCTimestamp_Read(1.25);
    TParsedRMCData rmc;
    // The common fields are copied before the class is checked, so a target whose Assign raised
    // has already changed. Here rmc ends up with the source, generation and time of gga, and even
    // reports stGGA.
    EXPECT_EQ(MessageOf([&] { rmc.Assign(&gga); }), "Invalid source type for TParsedRMCData.Assign");
    EXPECT_EQ(rmc.SourceID(), 4);
    EXPECT_EQ(rmc.Generation(), 9u);
    EXPECT_EQ(rmc.UTCTimestamp_Read(), 1.25);
    EXPECT_EQ(rmc.SentenceType(), TSentenceType::stGGA);

    TParsedVDxData_1 one;
    TParsedVDxData_18 eighteen;
    EXPECT_EQ(MessageOf([&] { eighteen.Assign(&one); }), "Invalid source type for TParsedVDxData_18.Assign");
    // Null is refused by the common part, so the message names TParsedData and not the class of
    // the target.
    EXPECT_EQ(MessageOf([&] { rmc.Assign(nullptr); }), "Invalid source type for TParsedData.Assign");
}

TEST(ParsedData, XDRCopiesAndQueries) {
    TParsedXDRData xdr;
    TXDRMeasurement pressure{QChar(u'P'), 1.0132, QChar(u'B'), QString("Barometer")};
    TXDRMeasurement temp{QChar(u'C'), 21.5, QChar(u'C'), QString("AIRTEMP")};
    TXDRMeasurement nameless{QChar(u'p'), 1.01, QChar(u'B'), TNullable<QString>()};
    xdr.fMeasurements = {pressure, temp, nameless};

    const auto copy = xdr.Clone();
    auto& c = dynamic_cast<TParsedXDRData&>(*copy);
    xdr.fMeasurements.clear(); // the copy has an array of its own
    ASSERT_EQ(c.Count(), 3);

    TXDRMeasurement m;
    EXPECT_TRUE(c.TryGetByName("barometer", m));
    EXPECT_EQ(m.Value.GetValue(), 1.0132);
    // The search also passes the entry without a name, whose GetValue would raise, so an unset
    // name must be skipped and not read.
    EXPECT_FALSE(c.TryGetByName("wind", m));
    EXPECT_TRUE(c.TryGetByType(u'c', m));
    EXPECT_EQ(m.Name.GetValue(), "AIRTEMP");
    EXPECT_TRUE(c.TryGetByTypeAndName(u'P', "BAROMETER", m));
    // Type and name have to match in the same entry: C belongs to AIRTEMP and Barometer to P.
    EXPECT_FALSE(c.TryGetByTypeAndName(u'C', "Barometer", m));
    // Two, because 'P' and the nameless entry's 'p' count as one type.
    EXPECT_EQ(c.GetAllByType(u'P').size(), 2u);
    EXPECT_TRUE(c.GetAllByType(u'H').empty());
    EXPECT_EQ(c.Items(1).Name.GetValue(), "AIRTEMP");
    // With three entries the valid indexes are 0 to 2, so these are the nearest misses on either
    // side.
    for (int bad : {-1, 3}) {
        const QString message = MessageOf([&] { (void)c.GetMeasurement(bad); });
        EXPECT_EQ(message, QString("Index out of range (%1)").arg(bad));
    }
}

TEST(ParsedDataList, KeysBySourceTypeAndAISMessage) {
    TParsedDataList list;
    auto first = Vdx(1, 1);
    // Taken before the call, since a successful add moves the object into the list and leaves
    // first null.
    TParsedData* firstRaw = first.get();
    EXPECT_TRUE(list.AddOrUpdate(first));
    EXPECT_EQ(first, nullptr);

    auto five = Vdx(1, 5);
    EXPECT_TRUE(list.AddOrUpdate(five));
    EXPECT_EQ(list.Count(), 2);

    // A second type 1 of that source updates the first entry and stays with the caller.
    auto again = Vdx(1, 1);
    dynamic_cast<TParsedVDxData_1&>(*again).fMsg.userid = 1234;
    again->SetGeneration(8);
    EXPECT_FALSE(list.AddOrUpdate(again));
    ASSERT_NE(again, nullptr);
    // Contains goes by the object itself: an entry with the same key is present, yet this pointer
    // is not in the list.
    EXPECT_FALSE(list.Contains(again.get()));
    EXPECT_EQ(list.Count(), 2);
    // The update is written into the existing object instead of replacing it, so a pointer taken
    // earlier still sees the new values.
    EXPECT_EQ(dynamic_cast<TParsedVDxData_1*>(firstRaw)->Msg().userid, 1234);
    EXPECT_EQ(firstRaw->Generation(), 8u);

    // Undecoded types share one entry per source; VDO and another source are other keys.
    auto u1 = Vdx(1, 8), u2 = Vdx(1, 27);
    EXPECT_TRUE(list.AddOrUpdate(u1));
    EXPECT_FALSE(list.AddOrUpdate(u2));
    auto vdo = Vdx(1, 1, TSentenceType::stVDO);
    auto other = Vdx(2, 1);
    EXPECT_TRUE(list.AddOrUpdate(vdo));
    EXPECT_TRUE(list.AddOrUpdate(other));
    // Source 1 holds VDM type 1, VDM type 5, the shared undecoded entry and VDO type 1; source 2
    // adds the fifth.
    EXPECT_EQ(list.Count(), 5);

    TParsedRMCData probe;
    probe.SetSourceID(1);
    // The probe is never added; it only supplies the key, source 1 with stRMC. The AIS entries of
    // source 1 must not match it.
    EXPECT_EQ(list.ItemBy(&probe), nullptr);
    std::unique_ptr<TParsedData> rmc = std::make_unique<TParsedRMCData>();
    rmc->SetSourceID(1);
    EXPECT_TRUE(list.AddOrUpdate(rmc));
    EXPECT_NE(list.ItemBy(&probe), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParsedDataList, ConcurrentUpdatesKeepOneEntryPerKey) {
    TParsedDataList list;
    std::vector<std::thread> threads;
    // Each thread visits sources 0 to 4 a hundred times, so 2000 calls compete for five keys. If
    // looking up and adding were not one locked step, two threads could both miss a key and add it
    // twice.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 500; ++i) {
                auto fix = std::make_unique<TParsedRMCData>();
                fix->SetSourceID(i % 5);
                fix->fLatitude = t * 1000.0 + i;
                std::unique_ptr<TParsedData> rmc = std::move(fix);
                // The result is not needed: after an update rmc still owns its object and frees it
                // at the end of the round.
                list.AddOrUpdate(rmc);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(list.Count(), 5);
    list.ForEach([](const TParsedData& aItem) { EXPECT_EQ(aItem.SentenceType(), TSentenceType::stRMC); });
}
