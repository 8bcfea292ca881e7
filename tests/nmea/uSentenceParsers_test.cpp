// The sentence parsers, one table per sentence type. Sentences are real-world examples
// (receiver manuals and logs of u-blox, SiRF and Garmin receivers, instrument buses) or
// built from them; each case says what it checks.

#include "uNMEAConsumer.h"
#include "uNMEAConsumer_Parser.h"
#include "uParser_GGA.h"
#include "uParser_GLL.h"
#include "uParser_HDT.h"
#include "uParser_MDA.h"
#include "uParser_RMC.h"
#include "uParser_TXT.h"
#include "uParser_VDx.h"
#include "uParser_VTG.h"
#include "uParser_XDR.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Goes through the consumer's own splitting, so the parsers get their tokens in the form that code
// produces.
QStringList Tokens(const char* aSentence) {
    return TNMEAConsumer::GetTokens(QString::fromLatin1(aSentence));
}

// Keeps the parsers' log lines and fails the test when one comes at a level other than llDetailed.
// The function from Proc points to this object, so the recorder must outlive its use.
struct TLogRecorder {
    QStringList Lines;
    TLogProc Proc() {
        return [this](const QString& aMsg, TEngineLogLevel aLevel) {
            EXPECT_EQ(aLevel, TEngineLogLevel::llDetailed);
            Lines << aMsg;
        };
    }
};

// A time as the fraction of a day: 12:35:19 is 45319 seconds, divided by 86400 about 0.5245.
double Time(int h, int m, double s) {
    return (h * 3600 + m * 60 + s) / 86400.0;
}

// Gives null both for an empty result and for one of another type. The pointer belongs to p and
// dies when p is assigned anew, so the tests fetch it again after each further parse.
template <typename T> const T* As(const std::unique_ptr<TParsedData>& p) {
    return dynamic_cast<const T*>(p.get());
}

// For values taken straight from a sentence. Times are compared with 1e-7 of a day, a little under
// 9 milliseconds.
constexpr double Eps = 1e-9;

} // namespace

TEST(SentenceTokens, SplitAtCommasAndStar) {
    // Comma and star both separate, so a checksum becomes an ordinary last token and counts when a
    // layout is picked by number of tokens. Empty fields stay as empty tokens and keep later
    // fields in place.
    EXPECT_EQ(TNMEAConsumer::GetTokens("$GPGGA,1,,2*4F"), (QStringList{"$GPGGA", "1", "", "2", "4F"}));
    EXPECT_EQ(TNMEAConsumer::GetTokens("$GPHDT,12.0,T"), (QStringList{"$GPHDT", "12.0", "T"}));
    // A comma at the end opens one more, empty token.
    EXPECT_EQ(TNMEAConsumer::GetTokens("$GPTXT,"), (QStringList{"$GPTXT", ""}));
    // No text gives no tokens at all, not one empty token.
    EXPECT_TRUE(TNMEAConsumer::GetTokens("").isEmpty());
}

TEST(ParserRMC, LayoutVersionsAndFields) {
    // The layout follows from the number of tokens, name and checksum included: 13 is 2.00, 14 is
    // 2.30 and 15 is 4.10. That is why a 2.30 sentence without its checksum, 13 tokens long, is
    // read as 2.00 and its mode is taken for the checksum.
    struct TCase {
        const char* Why;
        const char* Sentence;
        const char* Version;
        bool Parsed;
        // Positions are degrees and minutes run together: 4807.038 is 48 degrees and 7.038
        // minutes, 48.1173 in decimal degrees. West is negative. Speed and course are the plain
        // numbers.
        double Lat, Lng, SoG, CoG, TimeOfDay;
        // Whether a field holds a value at all. The variation is read as a whole number, so "003"
        // gives 3 and "003.1" gives none.
        bool HasDate, HasMagVar, HasPosMode, HasNavStatus, HasCoG;
    } cases[] = {
        {"2.00, variation with a fraction stays absent",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", "2.00", true,
         48 + 7.038 / 60, 11 + 31.0 / 60, 22.4, 84.4, Time(12, 35, 19), true, false, false, false, true},
        {"2.30 with checksum: mode filled",
         "$GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43", "2.30", true,
         53 + 21.6802 / 60, -(6 + 30.3372 / 60), 0.02, 31.66, Time(9, 27, 50), true, false, true, false,
         true},
        {"2.30 without checksum reads as 2.00: the mode lands nowhere",
         "$GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A", "2.00", true,
         53 + 21.6802 / 60, -(6 + 30.3372 / 60), 0.02, 31.66, Time(9, 27, 50), true, false, false, false,
         true},
        {"4.10, empty course", "$GNRMC,060512.00,A,3150.788156,N,11711.922383,E,0.0,,311019,,,A,V*1B", "4.10",
         true, 31 + 50.788156 / 60, 117 + 11.922383 / 60, 0.0, 0, Time(6, 5, 12), true, false, true, true,
         false},
        {"empty date, whole-degree variation", "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,,003,E*71",
         "2.00", true, 49 + 16.45 / 60, -(123 + 11.12 / 60), 0.5, 54.7, Time(22, 54, 46), false, true, false,
         false, true},
        {"bad checksum: the parser does not check it (the reader does)",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*00", "2.00", true,
         48 + 7.038 / 60, 11 + 31.0 / 60, 22.4, 84.4, Time(12, 35, 19), true, false, false, false, true},
        {"truncated", "$GPRMC,123519,A,4807.038,N", "invalid", false, 0, 0, 0, 0, 0, false, false, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TLogRecorder log;
        const QStringList t = Tokens(c.Sentence);
        EXPECT_EQ(TParser_RMC::DetermineVersion(t, log.Proc()), c.Version);
        const auto p = TParser_RMC::Parse(t, log.Proc());
        // Holds for the truncated sentence too: an unknown layout is refused without a word.
        EXPECT_TRUE(log.Lines.isEmpty());
        // Stops the test at once on a mismatch, because the fields below need an object.
        ASSERT_EQ(p != nullptr, c.Parsed);
        if (!p)
            continue;
        const auto* r = As<TParsedRMCData>(p);
        ASSERT_NE(r, nullptr);
        // The same in every case that parses, so the table has no column for it.
        EXPECT_EQ(r->Status().GetValue(), u'A');
        EXPECT_NEAR(r->Latitude().GetValue(), c.Lat, Eps);
        EXPECT_NEAR(r->Longitude().GetValue(), c.Lng, Eps);
        EXPECT_NEAR(r->SoG().GetValue(), c.SoG, Eps);
        EXPECT_NEAR(r->Timestamp().GetValue(), c.TimeOfDay, 1e-7);
        // An empty course is absent, not zero; the 0 in the 4.10 case only fills the table and is
        // not compared.
        EXPECT_EQ(r->CoG().HasValue(), c.HasCoG);
        if (c.HasCoG) {
            EXPECT_NEAR(r->CoG().GetValue(), c.CoG, Eps);
        }
        EXPECT_EQ(r->Datestamp().HasValue(), c.HasDate);
        EXPECT_EQ(r->MagVar().HasValue(), c.HasMagVar);
        EXPECT_EQ(r->PosMode().HasValue(), c.HasPosMode);
        EXPECT_EQ(r->NavigationStatus().HasValue(), c.HasNavStatus);
    }
    // Dates and variation of single cases.
    auto p = TParser_RMC::Parse(
        Tokens("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"), {});
    // Two-digit years are read as 20yy.
    EXPECT_DOUBLE_EQ(As<TParsedRMCData>(p)->Datestamp().GetValue(), 70941); // 2094-03-23
    // The day number above counts from 1899-12-30: 2000-01-01 is 36526, 2094-01-01 is 34334 days
    // later, and 81 more lead to 23 March, together 70941.
    p = TParser_RMC::Parse(Tokens("$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,,003,E*71"), {});
    EXPECT_EQ(As<TParsedRMCData>(p)->MagVar().GetValue(), 3);
    // The direction is kept beside the number, which stays positive here.
    EXPECT_EQ(As<TParsedRMCData>(p)->MagVarEW().GetValue(), u'E');
    p = TParser_RMC::Parse(Tokens("$GNRMC,060512.00,A,3150.788156,N,11711.922383,E,0.0,,311019,,,A,V*1B"),
                           {});
    // The last field before the checksum, found only in the layout with 15 tokens.
    EXPECT_EQ(As<TParsedRMCData>(p)->NavigationStatus().GetValue(), u'V');
    // A bad single field costs only that field.
    p = TParser_RMC::Parse(Tokens("$GPRMC,12x519,A,4807.038,Q,01131.000,E,abc,084.4,230394,,W*00"), {});
    // The sentence still has 13 tokens, so it is accepted as 2.00 and the fields are then judged
    // one by one: "12x519" is no time, "Q" is no hemisphere and "abc" is no speed, while longitude
    // and course are sound.
    ASSERT_NE(p, nullptr);
    const auto* r = As<TParsedRMCData>(p);
    EXPECT_FALSE(r->Timestamp().HasValue());
    EXPECT_FALSE(r->Latitude().HasValue());
    EXPECT_FALSE(r->SoG().HasValue());
    EXPECT_TRUE(r->Longitude().HasValue());
    EXPECT_TRUE(r->CoG().HasValue());
}

// Ten tokens make the older layout and eleven the one with the mode indicator, checksum included.
// The short sentence with 5 tokens and the long one with 12 fit neither.
TEST(ParserVTG, LayoutVersionsAndFields) {
    auto p = TParser_VTG::Parse(Tokens("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"), {});
    const auto* v = As<TParsedVTGData>(p);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->CoG_True().GetValue(), 54.7);
    EXPECT_EQ(v->CoG_TrueUnit().GetValue(), u'T');
    EXPECT_DOUBLE_EQ(v->CoG_Mag().GetValue(), 34.4);
    EXPECT_DOUBLE_EQ(v->SoG_Knots().GetValue(), 5.5);
    EXPECT_EQ(v->SoG_KnotsUnit().GetValue(), u'N');
    EXPECT_DOUBLE_EQ(v->SoG_Kph().GetValue(), 10.2);
    EXPECT_EQ(v->SoG_KphUnit().GetValue(), u'K');
    // Absent because the layout has no such field, not because the field is empty.
    EXPECT_FALSE(v->FAAIndicator().HasValue());

    p = TParser_VTG::Parse(Tokens("$GPVTG,,T,,M,0.00,N,0.00,K,A*23"), {}); // 2.30, standing still
    // The former object went with the assignment above, so v has to be fetched again.
    v = As<TParsedVTGData>(p);
    ASSERT_NE(v, nullptr);
    // A value and its unit are separate fields: the course is empty while its "T" is there.
    EXPECT_FALSE(v->CoG_True().HasValue());
    EXPECT_EQ(v->CoG_TrueUnit().GetValue(), u'T');
    // Compared with a string: this indicator is text, unlike the units, which are single
    // characters.
    EXPECT_EQ(v->FAAIndicator().GetValue(), "A");

    EXPECT_EQ(TParser_VTG::Parse(Tokens("$GPVTG,054.7,T,034.4,M"), {}), nullptr);
    // One field too many is refused like too few, so the count has to match exactly.
    EXPECT_EQ(TParser_VTG::DetermineVersion(Tokens("$GPVTG,,T,,M,0.00,N,0.00,K,A,X*23"), {}), "invalid");
}

// Again the number of tokens decides: 14 is the 2.00 layout and 16 the 4.11 one, while 15 lies
// between them and is refused.
TEST(ParserGGA, LayoutVersionsAndFields) {
    // 4.11 layout with empty differential fields.
    auto p =
        TParser_GGA::Parse(Tokens("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"), {});
    const auto* g = As<TParsedGGAData>(p);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(TParser_GGA::DetermineVersion(
                  Tokens("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"), {}),
              "4.11");
    EXPECT_NEAR(g->Timestamp().GetValue(), Time(12, 35, 19), 1e-7);
    EXPECT_NEAR(g->Latitude().GetValue(), 48 + 7.038 / 60, Eps);
    EXPECT_EQ(g->FixQuality().GetValue(), 1);
    // Leading zeros do no harm: "08" is 8, as "0031" is station 31 further down.
    EXPECT_EQ(g->SatellitesInUse().GetValue(), 8);
    EXPECT_DOUBLE_EQ(g->HDOP().GetValue(), 0.9);
    EXPECT_DOUBLE_EQ(g->Elevation().GetValue(), 545.4);
    EXPECT_EQ(g->ElevationUnit().GetValue(), u'M');
    EXPECT_DOUBLE_EQ(g->Separation().GetValue(), 46.9);
    EXPECT_EQ(g->SeparationUnit().GetValue(), u'M');
    // The two fields are in the sentence but empty; they count for the layout and still hold no
    // value.
    EXPECT_FALSE(g->DGPSAge().HasValue());
    EXPECT_FALSE(g->DGPSStationID().HasValue());

    // Differential fix with age and station, western longitude, negative separation.
    p = TParser_GGA::Parse(
        Tokens("$GPGGA,172814.0,3723.46587704,N,12202.26957864,W,2,6,1.2,18.893,M,-25.669,M,2.0,0031*4F"),
        {});
    g = As<TParsedGGAData>(p);
    ASSERT_NE(g, nullptr);
    // 122 degrees and 2.26957864 minutes west, so the sum is negated as a whole.
    EXPECT_NEAR(g->Longitude().GetValue(), -(122 + 2.26957864 / 60), Eps);
    EXPECT_DOUBLE_EQ(g->Separation().GetValue(), -25.669);
    EXPECT_DOUBLE_EQ(g->DGPSAge().GetValue(), 2.0);
    EXPECT_EQ(g->DGPSStationID().GetValue(), 31);

    // 2.00: the sentence ends after the separation unit.
    p = TParser_GGA::Parse(Tokens("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M*47"), {});
    ASSERT_NE(As<TParsedGGAData>(p), nullptr);
    // The sentence has 14 tokens and thus no place for an age; the field is left without a value.
    EXPECT_FALSE(As<TParsedGGAData>(p)->DGPSAge().HasValue());

    // 15 tokens (one differential field lost, or no checksum) is no layout.
    EXPECT_EQ(
        TParser_GGA::Parse(Tokens("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), {}),
        nullptr);
    // No fix yet: everything empty but the units.
    p = TParser_GGA::Parse(Tokens("$GPGGA,,,,,,0,00,99.99,,,,,,*48"), {});
    // Its fields are mostly empty, but the commas still make 16 tokens, so an object comes back.
    g = As<TParsedGGAData>(p);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->Timestamp().HasValue());
    EXPECT_FALSE(g->Latitude().HasValue());
    // A quality of 0 is a value that was sent, which callers must tell apart from a missing one.
    EXPECT_EQ(g->FixQuality().GetValue(), 0);
}

// Eight tokens are the layout without a mode and nine the one with it; the sentence cut off after
// the longitude has five and is refused.
TEST(ParserGLL, LayoutVersionsAndATimeOfDayOnly) {
    auto p = TParser_GLL::Parse(Tokens("$GPGLL,4916.45,N,12311.12,W,225444,A*31"), {});
    const auto* g = As<TParsedGLLData>(p);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->Latitude().GetValue(), 49 + 16.45 / 60, Eps);
    EXPECT_NEAR(g->Longitude().GetValue(), -(123 + 11.12 / 60), Eps);
    // The UTC time of day, never combined with the local calendar date.
    EXPECT_NEAR(g->Timestamp().GetValue(), Time(22, 54, 44), 1e-7);
    // Below 1 there is no whole day in the value: 22:54:44 is 82484 seconds, about 0.9547 of a
    // day.
    EXPECT_LT(g->Timestamp().GetValue(), 1.0);
    EXPECT_EQ(g->Status().GetValue(), u'A');
    EXPECT_FALSE(g->PosMode().HasValue());

    p = TParser_GLL::Parse(Tokens("$GNGLL,3150.788156,N,11711.922383,E,060512.00,A,A*73"), {});
    g = As<TParsedGLLData>(p);
    ASSERT_NE(g, nullptr);
    // The mode sits between the status and the checksum, so both letters "A" are told apart by
    // position alone.
    EXPECT_EQ(g->PosMode().GetValue(), u'A');
    EXPECT_NEAR(g->Timestamp().GetValue(), Time(6, 5, 12), 1e-7);

    p = TParser_GLL::Parse(Tokens("$GPGLL,,,,,,V,N*64"), {}); // no fix
    // A receiver without a fix sends nine tokens too, so the result is an object whose fields are
    // empty and not null.
    ASSERT_NE(As<TParsedGLLData>(p), nullptr);
    EXPECT_FALSE(As<TParsedGLLData>(p)->Timestamp().HasValue());
    EXPECT_EQ(TParser_GLL::Parse(Tokens("$GPGLL,4916.45,N,12311.12,W"), {}), nullptr);
}

TEST(ParserHDT, RoundsHalvesToEvenAndNeedsFourTokens) {
    struct TCase {
        const char* Sentence;
        bool Parsed;
        // Apart from Parsed, since a sentence with an empty heading is still accepted.
        bool HasHeading;
        int Heading;
    } cases[] = {
        {"$HEHDT,123.5,T*2A", true, true, 124},  {"$HEHDT,122.5,T*2B", true, true, 122},
        {"$GPHDT,274.07,T*03", true, true, 274}, {"$IIHDT,,T*0C", true, false, 0},
        {"$HEHDT,123.5,T", false, false, 0},     {"$HEHDT,123.5*2A", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sentence);
        const auto p = TParser_HDT::Parse(Tokens(c.Sentence), {});
        ASSERT_EQ(p != nullptr, c.Parsed);
        if (!p)
            continue;
        const auto* h = As<TParsedHDTData>(p);
        // Must hold before the value is read, because an empty heading has none to compare.
        ASSERT_EQ(h->Heading().HasValue(), c.HasHeading);
        if (c.HasHeading) {
            EXPECT_EQ(h->Heading().GetValue(), c.Heading);
        }
        // The reference letter is kept even where the heading itself is empty.
        EXPECT_EQ(h->True().GetValue(), u'T');
    }
}

TEST(ParserMDA, EveryNumberThatIsThere) {
    auto p = TParser_MDA::Parse(
        Tokens("$WIMDA,29.7544,I,1.0076,B,20.1,C,,C,42.1,,12.0,C,210.4,T,212.1,M,3.0,N,1.5,M*24"), {});
    // The fields come as pairs of value and unit, except for the two humidities, which stand next
    // to each other without units. The empty field after 42.1 is therefore the absolute humidity,
    // and the dew point follows directly.
    const auto* m = As<TParsedMDAData>(p);
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->BaroPressure_InHg().GetValue(), 29.7544);
    EXPECT_DOUBLE_EQ(m->BaroPressure_Bar().GetValue(), 1.0076);
    EXPECT_DOUBLE_EQ(m->AirTemp_C().GetValue(), 20.1);
    // The unit "C" is in the sentence, but without a number the temperature has no value.
    EXPECT_FALSE(m->WaterTemp_C().HasValue());
    EXPECT_DOUBLE_EQ(m->RelativeHumidity().GetValue(), 42.1);
    EXPECT_FALSE(m->AbsoluteHumidity().HasValue());
    EXPECT_DOUBLE_EQ(m->DewPoint_C().GetValue(), 12.0);
    EXPECT_DOUBLE_EQ(m->WindDir_True().GetValue(), 210.4);
    EXPECT_DOUBLE_EQ(m->WindDir_Mag().GetValue(), 212.1);
    EXPECT_DOUBLE_EQ(m->WindSpeed_Knots().GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(m->WindSpeed_Mps().GetValue(), 1.5);

    // A short sentence from a barometer only.
    p = TParser_MDA::Parse(Tokens("$IIMDA,30.1,I,1.019,B*"), {});
    // Six tokens are enough, so this parser does not ask for a full sentence. The star with
    // nothing behind it leaves an empty token at the place of the air temperature, which reads as
    // absent.
    m = As<TParsedMDAData>(p);
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->BaroPressure_Bar().GetValue(), 1.019);
    EXPECT_FALSE(m->AirTemp_C().HasValue());
}

// A measurement is four tokens: type, value, unit and name. The parser has to know whether the
// last token is a checksum, because otherwise that token could pass for a name.
TEST(ParserXDR, MeasurementsAndTheChecksumToken) {
    TLogRecorder log;
    auto p = TParser_XDR::Parse(Tokens("$IIXDR,C,19.52,C,TempAir,P,1.02481,B,Barometer*7E"), log.Proc());
    const auto* x = As<TParsedXDRData>(p);
    ASSERT_NE(x, nullptr);
    // Ten tokens less the name of the sentence and the checksum are eight, which makes two
    // measurements.
    ASSERT_EQ(x->Count(), 2);
    EXPECT_EQ(x->Items(0).TransducerType.GetValue(), u'C');
    EXPECT_DOUBLE_EQ(x->Items(0).Value.GetValue(), 19.52);
    EXPECT_EQ(x->Items(0).Name.GetValue(), "TempAir");
    EXPECT_EQ(x->Items(1).UnitCode.GetValue(), u'B');
    EXPECT_EQ(x->Items(1).Name.GetValue(), "Barometer");

    // The last quadruple lacks its name: the checksum is not taken as one.
    p = TParser_XDR::Parse(Tokens("$IIXDR,P,1.02481,B*50"), log.Proc());
    x = As<TParsedXDRData>(p);
    ASSERT_NE(x, nullptr);
    // Three fields without a name still count as a measurement; with the checksum taken as data
    // its name would be "50".
    ASSERT_EQ(x->Count(), 1);
    EXPECT_DOUBLE_EQ(x->Items(0).Value.GetValue(), 1.02481);
    EXPECT_FALSE(x->Items(0).Name.HasValue());
    // The same sentence without a checksum: all tokens are data.
    p = TParser_XDR::Parse(Tokens("$IIXDR,P,1.02481,B,Baro"), log.Proc(), false);
    // The last argument says that there is no checksum, so "Baro" is not cut off as one.
    ASSERT_EQ(As<TParsedXDRData>(p)->Count(), 1);
    EXPECT_EQ(As<TParsedXDRData>(p)->Items(0).Name.GetValue(), "Baro");
    // Nothing is logged up to here, so the two lines expected further down come from the two
    // sentences that are too short.
    EXPECT_TRUE(log.Lines.isEmpty());

    // Too little data.
    p = TParser_XDR::Parse(Tokens("$IIXDR,P*32"), log.Proc());
    // Too little data yields an object with no measurements and a log line, where other parsers
    // return null.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(As<TParsedXDRData>(p)->Count(), 0);
    p = TParser_XDR::Parse(Tokens("$IIXDR"), log.Proc(), false);
    EXPECT_EQ(As<TParsedXDRData>(p)->Count(), 0);
    EXPECT_EQ(log.Lines, (QStringList{"XDR: not enough fields for a single measurement.",
                                      "XDR: sentence without data fields."}));

    // Empty fields inside a quadruple.
    p = TParser_XDR::Parse(Tokens("$IIXDR,,,,ENV_WATER_T,C,,C,*00"), {});
    x = As<TParsedXDRData>(p);
    // Eight fields make two measurements however many are empty; each field is missing on its own
    // and shifts none of the others.
    ASSERT_EQ(x->Count(), 2);
    EXPECT_FALSE(x->Items(0).TransducerType.HasValue());
    EXPECT_EQ(x->Items(0).Name.GetValue(), "ENV_WATER_T");
    EXPECT_FALSE(x->Items(1).Value.HasValue());
    EXPECT_FALSE(x->Items(1).Name.HasValue());
}

TEST(ParserTXT, SingleSentencesAndTheirLayouts) {
    // Unfinished messages are kept in state shared by all calls, so what an earlier test left
    // behind has to go first.
    TParser_TXT::ClearPending();
    TLogRecorder log;
    // The last argument is the source id, under which fragments are kept. Six tokens are the full
    // form: name, total, number, identifier, text and checksum.
    auto p = TParser_TXT::Parse(Tokens("$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50"), log.Proc(), 1);
    const auto* t = As<TParsedTXTData>(p);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TotalFragments().GetValue(), 1);
    EXPECT_EQ(t->MessageType().GetValue(), 2);
    EXPECT_EQ(t->Text().GetValue(), "u-blox ag - www.u-blox.com");
    // Without the text identifier the type is 1.
    p = TParser_TXT::Parse(Tokens("$GPTXT,01,01,short form*27"), log.Proc(), 1);
    ASSERT_NE(As<TParsedTXTData>(p), nullptr);
    // This sentence has five tokens, which selects the short form: the text stands where the
    // identifier would be.
    EXPECT_EQ(As<TParsedTXTData>(p)->MessageType().GetValue(), 1);
    EXPECT_EQ(As<TParsedTXTData>(p)->Text().GetValue(), "short form");
    EXPECT_TRUE(log.Lines.isEmpty());

    // The cases cover too few tokens (4), too many (7), a total that is no number, a fragment
    // number above the total or below 1, and an identifier that is no number.
    struct TCase {
        const char* Sentence;
        const char* Message;
    } refused[] = {
        {"$GPTXT,01,01*00", "Invalid TXT sentence: Insufficient tokens"},
        {"$GPTXT,xx,01,02,text*00", "Invalid TXT sentence: Unable to parse MessageID or TotalFragments"},
        {"$GPTXT,01,03,02,text*00", "Invalid TXT sentence: Unable to parse MessageID or TotalFragments"},
        {"$GPTXT,01,00,02,text*00", "Invalid TXT sentence: Unable to parse MessageID or TotalFragments"},
        {"$GPTXT,01,01,zz,text*00", "Invalid TXT sentence: Unable to parse MessageType"},
        {"$GPTXT,01,01,02,text,more*00", "Invalid TXT sentence: Unsupported format"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Sentence);
        // Emptied in each round, so exactly one line must come from this sentence.
        log.Lines.clear();
        EXPECT_EQ(TParser_TXT::Parse(Tokens(c.Sentence), log.Proc(), 1), nullptr);
        EXPECT_EQ(log.Lines, QStringList{c.Message});
    }
    // Refused sentences and messages of a single fragment leave nothing waiting.
    EXPECT_EQ(TParser_TXT::PendingCount(), 0u);
}

// A fragment that does not complete its message returns null and is stored under its source and
// identifier. The call that brings the last missing one returns the joined text, whatever its
// number.
TEST(ParserTXT, FragmentsJoinInNumberOrderPerSourceAndMessage) {
    TParser_TXT::ClearPending();
    // Out of order, interleaved with the same message of another source.
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,03,03,07,c*2B"), {}, 1), nullptr);
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,03,01,07,x*2B"), {}, 2), nullptr);
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,03,01,07,a*2B"), {}, 1), nullptr);
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,03,02,07,y*2B"), {}, 2), nullptr);
    // Source 1 has sent fragments 3 and 1; number 2 completes it, and the text comes out by number
    // as "abc", not by arrival as "cab".
    auto p = TParser_TXT::Parse(Tokens("$GPTXT,03,02,07,b*2B"), {}, 1);
    ASSERT_NE(As<TParsedTXTData>(p), nullptr);
    EXPECT_EQ(As<TParsedTXTData>(p)->Text().GetValue(), "abc");
    EXPECT_EQ(As<TParsedTXTData>(p)->TotalFragments().GetValue(), 3);
    EXPECT_EQ(As<TParsedTXTData>(p)->MessageID().GetValue(), 7);
    // Source 2 used the same identifier and total, yet completing source 1 has not touched its
    // fragments.
    p = TParser_TXT::Parse(Tokens("$GPTXT,03,03,07,z*2B"), {}, 2);
    ASSERT_NE(As<TParsedTXTData>(p), nullptr);
    EXPECT_EQ(As<TParsedTXTData>(p)->Text().GetValue(), "xyz");

    // A message whose rest never comes is given up when it starts again.
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,02,01,01,lost*00"), {}, 1), nullptr);
    // Fragment 1 comes again before the message is complete, so "lost" is dropped and the message
    // starts over.
    EXPECT_EQ(TParser_TXT::Parse(Tokens("$GPTXT,02,01,01,first half *34"), {}, 1), nullptr);
    p = TParser_TXT::Parse(Tokens("$GPTXT,02,02,01,second half*7D"), {}, 1);
    // The space is the one that ends the first fragment; joining adds nothing of its own.
    EXPECT_EQ(As<TParsedTXTData>(p)->Text().GetValue(), "first half second half");
    EXPECT_EQ(TParser_TXT::PendingCount(), 0u);

    // Incomplete messages of many ids stay bounded.
    for (int id = 0; id < 200; ++id)
        TParser_TXT::Parse(TNMEAConsumer::GetTokens(QStringLiteral("$GPTXT,02,01,%1,part*00").arg(id)), {},
                           1);
    // 200 first halves with different identifiers are sent and none is completed. Older ones have
    // to give way at the limit, or a bad line could make the store grow without end.
    EXPECT_EQ(TParser_TXT::PendingCount(), TParser_TXT::MaxPending);
    // Leaves the shared store empty for the tests that check its count.
    TParser_TXT::ClearPending();
}

// The payload packs six bits into each character, and its first character gives the message type:
// "1", "2", "8" and "5" start the messages of those types below. The result's class follows from
// the type, hence the casts.
TEST(ParserVDx, DecodesAssemblesPerSourceAndRefuses) {
    // Parts of unfinished messages are shared between calls here as well.
    TParser_VDx::ClearPending();
    auto p = TParser_VDx::Parse(Tokens("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A"), {}, 1);
    const auto* v1 = dynamic_cast<const TParsedVDxData_1*>(p.get());
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->MessageID(), 1);
    // The sender's number comes out of the payload, so a right value shows that the bits were
    // unpacked at the right places.
    EXPECT_EQ(v1->Msg().userid, 371798000);
    EXPECT_EQ(v1->SentenceType(), TSentenceType::stUnknown); // the caller marks VDM or VDO

    p = TParser_VDx::Parse(Tokens("!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60"), {}, 1);
    ASSERT_NE(dynamic_cast<const TParsedVDxData_2*>(p.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const TParsedVDxData_2*>(p.get())->Msg().userid, 356302000);

    // A type that is not decoded.
    p = TParser_VDx::Parse(Tokens("!AIVDM,1,1,,A,85Mwp`1Kf3aCnsNvBWLi=wQuNhA5t43N`5nCuI=p<IBfVqnMgPGs,0*47"),
                           {}, 1);
    ASSERT_NE(p, nullptr);
    // The sentence is sound but its type 8 is not decoded: the caller gets the base object with -1
    // instead of null and can tell this from a refusal.
    EXPECT_EQ(dynamic_cast<const TParsedVDxData*>(p.get())->MessageID(), -1);

    // Two-part type 5 of two sources, interleaved: both complete.
    const char* a1 = "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C";
    const char* a2 = "!AIVDM,2,2,1,A,88888888880,2*25";
    // The first of two parts gives no result yet; it waits for the second.
    EXPECT_EQ(TParser_VDx::Parse(Tokens(a1), {}, 1), nullptr);
    EXPECT_EQ(TParser_VDx::PendingCount(), 1u);
    // The very same text from another source is stored beside the first and does not replace it or
    // complete it.
    EXPECT_EQ(TParser_VDx::Parse(Tokens(a1), {}, 2), nullptr);
    // Completes source 1 alone; source 2 needs its own second part below.
    p = TParser_VDx::Parse(Tokens(a2), {}, 1);
    ASSERT_NE(dynamic_cast<const TParsedVDxData_5*>(p.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const TParsedVDxData_5*>(p.get())->Msg().userid, 351759000);
    p = TParser_VDx::Parse(Tokens(a2), {}, 2);
    ASSERT_NE(dynamic_cast<const TParsedVDxData_5*>(p.get()), nullptr);
    // A completed message leaves the store, so both sources are gone from it.
    EXPECT_EQ(TParser_VDx::PendingCount(), 0u);

    // Refused without a log line: bad and missing checksum, another talker, truncated.
    TLogRecorder log;
    for (const char* s :
         {"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B", "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0",
          "!BSVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", "!AIVDM,1,1,,A,15RTgt0P*4A", "!AIVDM"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(TParser_VDx::Parse(Tokens(s), log.Proc(), 1), nullptr);
    }
    // The recorder is shared by all rounds, so one check at the end covers them.
    EXPECT_TRUE(log.Lines.isEmpty());
}

TEST(ParseSentence, DispatchByTypeAndMarksVDMOrVDO) {
    TLogRecorder log;
    // An empty sentence gives null, and the check of the log further down shows that it is not
    // reported.
    EXPECT_EQ(TNMEAConsumer_Parser::ParseSentence(QString(), log.Proc()), nullptr);
    auto p = TNMEAConsumer_Parser::ParseSentence(
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", log.Proc());
    ASSERT_NE(As<TParsedRMCData>(p), nullptr);
    // No source was passed, and -1 is what the result then carries.
    EXPECT_EQ(p->SourceID(), -1);
    // The sum differs from that of the VDM sentence below because one letter does: "M" and "O"
    // differ by 2, which turns 4A into 48.
    p = TNMEAConsumer_Parser::ParseSentence("!AIVDO,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*48", log.Proc());
    ASSERT_NE(p, nullptr);
    // The decoder alone leaves the type unknown; it is set here from the name of the sentence.
    EXPECT_EQ(p->SentenceType(), TSentenceType::stVDO);
    p = TNMEAConsumer_Parser::ParseSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", log.Proc());
    EXPECT_EQ(p->SentenceType(), TSentenceType::stVDM);
    // The sentence-level form knows whether there is a checksum.
    p = TNMEAConsumer_Parser::ParseSentence("$IIXDR,P,1.02481,B*50", log.Proc());
    // No flag is passed: the "50" behind the star is recognised as a checksum from the sentence
    // itself and not used as a name.
    EXPECT_FALSE(As<TParsedXDRData>(p)->Items(0).Name.HasValue());
    EXPECT_TRUE(log.Lines.isEmpty());

    EXPECT_EQ(TNMEAConsumer_Parser::ParseSentence(
                  "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74", log.Proc()),
              nullptr);
    // The type is named without its talker letters. It is the one line in the log, since the
    // sentences before it added none.
    EXPECT_EQ(log.Lines, QStringList{"Unsupported sentencetype encountered: GSV"});
}

// AIS sentences reach the assembler as they are where that is the text their fields join back
// into, and through their fields otherwise: either way a sentence decodes (or is refused) as
// through its fields.
TEST(ParseSentence, AISDecodesAsThroughItsFields) {
    // The order matters: the second part has to follow the first, as both ways keep it waiting
    // from one round to the next.
    const char* cases[] = {
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", // as receivers send it
        "!AIVDO,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*62", // the own ship's
        "!AIVDM,2,1,3,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1E",
        "!AIVDM,2,2,3,A,88888888880,2*27",                  // the second part completes it
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0",     // no checksum
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A,", // a field after the checksum
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ*0*4A",  // a second "*"
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B",  // a wrong checksum
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The two ways use sources 7 and 8, so that each collects its own parts and neither can
        // complete the other's message.
        const auto whole = TNMEAConsumer_Parser::ParseSentence(QString::fromLatin1(text), {}, 7);
        const auto fields = TParser_VDx::Parse(Tokens(text), {}, 8);
        // The test does not say which sentences decode, only that both ways agree. The first part
        // gives null on both sides and is skipped from here on.
        ASSERT_EQ(whole == nullptr, fields == nullptr);
        if (!whole)
            continue;
        const auto* a = dynamic_cast<const TParsedVDxData*>(whole.get());
        const auto* b = dynamic_cast<const TParsedVDxData*>(fields.get());
        ASSERT_NE(a, nullptr);
        // Equal ids come first, so that a difference in the kind of message is reported before its
        // contents are compared.
        EXPECT_EQ(a->MessageID(), b->MessageID());
        if (const auto* a1 = dynamic_cast<const TParsedVDxData_1*>(a)) {
            const auto* b1 = dynamic_cast<const TParsedVDxData_1*>(b);
            EXPECT_EQ(a1->Msg().userid, b1->Msg().userid);
            // Compared for exact equality: both values come from the same payload bits, so not
            // even a rounding difference is accepted.
            EXPECT_EQ(a1->Msg().latitude, b1->Msg().latitude);
        }
        if (const auto* a5 = dynamic_cast<const TParsedVDxData_5*>(a)) {
            // The name may run across the parts of the message, so this also checks how they were
            // joined.
            EXPECT_STREQ(a5->Msg().name, dynamic_cast<const TParsedVDxData_5*>(b)->Msg().name);
        }
    }
    // The second part has completed the message for both sources, and the refused sentences have
    // left nothing behind.
    EXPECT_EQ(TParser_VDx::PendingCount(), 0u);
}
