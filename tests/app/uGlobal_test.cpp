/*
 * Compares the complete list from UpdaterArguments for three languages, so a changed order, a
 * missing entry or a split path fails as surely as a wrong value.
 */
#include "uGlobal.h"

#include <gtest/gtest.h>

TEST(TUpdater, ArgumentsAreAListNotACommandLine) {
    struct TCase {
        const char* Why;
        const char* Language;
        const char* Page;
    };
    const TCase cases[] = {
        {"Dutch has its own page", "nl", "/linux-downloaden/"},
        {"German has its own page", "de", "/de/linux-downloaden/"},
        {"every other language gets the English page", "fr", "/en/linux-download/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A quote in a path stays inside its own argument.
        const QStringList args =
            UpdaterArguments(4242, "/opt/q/QuillmereFMX", "/home/me/Down\"loads/q.deb", c.Language);
        // The page falls back but the language does not: "fr" gives the English page, still
        // followed by --lang fr.
        EXPECT_EQ(args, QStringList({"4242", "/opt/q/QuillmereFMX", "/home/me/Down\"loads/q.deb",
                                     cProductSiteURL + c.Page, "--delay", "1000", "--lang", c.Language}));
    }
}
