// The HTML of a schedule's general note: the producer escapes the text and links web
// addresses; whatever else the text holds must stay text.

#include "uOperatingServiceBlocks.h"
#include "uOperatingTimes.h"

#include <gtest/gtest.h>

TEST(OperatingNoteHTML, KeepsOnlyTheProducersLinks) {
    // Each row pairs a note with the exact HTML expected. An existing &amp; stays as it is while a
    // bare & is escaped. A refused opening tag takes its closing tag with it, since no link is
    // open by then. With nested links the inner tag turns into text and the one </a> closes the
    // outer link. CRLF and a lone LF each give a single <br>.
    const struct {
        const char* Why;
        const char* Note;
        const char* HTML;
    } cases[] = {
        {"plain text passes", "Op afspraak", "Op afspraak"},
        {"the producer's link and entities stay",
         "Zie <a href=\"https://a.nl/?x=1&amp;y=2\">https://a.nl/?x=1&amp;y=2</a> &amp; bel",
         "Zie <a href=\"https://a.nl/?x=1&amp;y=2\">https://a.nl/?x=1&amp;y=2</a> &amp; bel"},
        {"a script tag becomes text", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a link to another scheme becomes text", "<a href=\"javascript:x\">x</a>",
         "&lt;a href=&quot;javascript:x&quot;&gt;x&lt;/a&gt;"},
        {"a link with more attributes becomes text", "<a href=\"https://a.nl\" onclick=\"x\">a</a>",
         "&lt;a href=&quot;https://a.nl&quot; onclick=&quot;x&quot;&gt;a&lt;/a&gt;"},
        {"an open link is closed", "<a href=\"mailto:a@b.nl\">mail", "<a href=\"mailto:a@b.nl\">mail</a>"},
        {"links do not nest", "<a href=\"https://a.nl\"><a href=\"https://b.nl\">b</a>",
         "<a href=\"https://a.nl\">&lt;a href=&quot;https://b.nl&quot;&gt;b</a>"},
        {"a stray closing tag becomes text", "a</a>", "a&lt;/a&gt;"},
        {"a bare ampersand is escaped", "A & B", "A &amp; B"},
        {"line breaks show", "a\r\nb\nc", "a<br>b<br>c"},
    };
    for (const auto& c : cases) {
        // Adds the case's description to a failure message, as all cases share one assertion.
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(OperatingNoteHTML(QString::fromUtf8(c.Note)), QString::fromUtf8(c.HTML));
    }
}

TEST(OperatingNoteHTML, WhatTheProducerWritesComesThroughUnchanged) {
    // The input mixes angle brackets, a bare & and an address with its own & and a full stop
    // behind it. Expecting the produced text itself ties the two functions together: escaping
    // &amp; a second time would fail here.
    const QString produced = TOperatingTimes::WrapURLsInText(
        QStringLiteral("Bel <0294> & kijk op https://www.sluis.nl/tijden?a=1&b=2."));
    EXPECT_EQ(OperatingNoteHTML(produced), produced);
}
