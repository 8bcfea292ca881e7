/*
 * Checks the conversions between update types and their text: each table row is looked up by exact
 * spelling and again without regard to case. A lookup that finds nothing gives utNone, so a caller
 * cannot tell unknown text from the token "utNone" itself. Display names and the joined list are
 * checked on samples.
 */
#include "uUpdateTypes.h"

#include <gtest/gtest.h>

TEST(TUpdateTypes, TokensAndNames) {
    struct TCase {
        const char* Why;
        const char* Text;
        TUpdateType Exact;
        TUpdateType IgnoringCase;
    };
    const TCase cases[] = {
        {"a token as written", "utNtM", TUpdateType::utNtM, TUpdateType::utNtM},
        {"documents compare with case, commands without", "UTNTM", TUpdateType::utNone, TUpdateType::utNtM},
        {"an unknown token", "utWeather", TUpdateType::utNone, TUpdateType::utNone},
        {"a prefix is no token", "utNt", TUpdateType::utNone, TUpdateType::utNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TUpdateTypeHelper::FromString(c.Text), c.Exact);
        EXPECT_EQ(TUpdateTypeHelper::FromStringIgnoreCase(c.Text), c.IgnoringCase);
    }
    EXPECT_EQ(TUpdateTypeHelper::ToString(TUpdateType::utFiles), "utFiles");
    EXPECT_EQ(TUpdateTypeHelper::Displayname(TUpdateType::utNone), "");
    EXPECT_EQ(TUpdateTypeHelper::Displayname(TUpdateType::utAreaCatalog),
              "Kaartgebieden voor offline gebruik");
    // Just the two ends are compared, so a type added in the middle leaves these lines passing.
    EXPECT_TRUE(TUpdateTypeHelper::AvailableTypes().startsWith("utNone, utAll, utMaster, "));
    EXPECT_TRUE(TUpdateTypeHelper::AvailableTypes().endsWith(", utNautiloft, utFiles"));
}
