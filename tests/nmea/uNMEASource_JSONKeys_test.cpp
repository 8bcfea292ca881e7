#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

// Numbers in a profile that do not fit an int (a hand-edited or damaged file) are kept as
// the nearest int, never cut into some small, plausible value: a start line of 2^32 + 1 must
// not play a recording from line 1, nor a delay of 2^32 + 100 ms become 100 ms.
TEST(NMEASourceJSONKeys, IntegersThatDoNotFitAreKeptAsTheNearestInt) {
    struct Case {
        const char* Name;
        const char* Json;
        int Expected;
    };
    const Case cases[] = {
        {"in range", "7", 7},
        {"negative in range", "-3", -3},
        {"past 32 bits", "4294967297", INT_MAX},
        {"past 64 bits signed", "18446744073709551615", INT_MAX},
        {"below 32 bits", "-4294967295", INT_MIN},
        {"wrong type leaves the value", "\"12\"", 120},
        {"a fraction leaves the value", "3.5", 120},
    };
    struct Key {
        const char* Name;
        const char* Key;
        std::function<int(const TJSONValue&)> Read;
    };
    const Key keys[] = {
        {"source id", "id",
         [](const TJSONValue& o) {
             TNMEASource_Manual s;
             s.SetID(120);
             s.FromJSON(o);
             return s.ID();
         }},
        {"start line", "startline",
         [](const TJSONValue& o) {
             TNMEASource_File s;
             s.SetStartLine(120);
             s.FromJSON(o);
             return s.StartLine();
         }},
        {"delay", "delay",
         [](const TJSONValue& o) {
             TNMEASource_Manual s;
             s.SetDelay(120);
             s.FromJSON(o);
             return static_cast<int>(s.Delay());
         }},
    };
    for (const Key& k : keys) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.Name) + ": " + c.Name);
            const TJSONValue o = TJSONValue::parse(std::string("{\"") + k.Key + "\":" + c.Json + "}");
            EXPECT_EQ(k.Read(o), c.Expected);
        }
    }
}

TEST(NMEASourceJSONKeys, TextsOfAnotherTypeReadAsEmpty) {
    TNMEASource_File file;
    file.SetFilename("/old.nmea");
    file.FromJSON(TJSONValue::parse(R"({"filename":42})"));
    EXPECT_EQ(file.Filename(), QString());
    TNMEASource_Manual manual;
    manual.SetNMEA("$GPRMC");
    manual.FromJSON(TJSONValue::parse(R"({"nmea":["$GPRMC"]})"));
    EXPECT_EQ(manual.NMEA(), QString());
}
