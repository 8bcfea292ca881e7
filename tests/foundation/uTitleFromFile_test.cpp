// Titles of library documents.
#include "uTitleFromFile.h"

#include "TestSupport.h"

#include <QFileInfo>

TEST(TitleFromFile, HtmlTitles) {
    TTempDir dir;
    // Tag names match in any case, and runs of blanks and line breaks shrink to one space. An
    // empty title gives way to an h1 inside the head, whose inner tags are kept as text.
    struct TCase {
        const char* Name;
        QByteArray Content;
        bool Found;
        const char* Title;
    } cases[] = {
        {"two.html", "<html><head><TITLE>  Vaar\r\n   regels  </Title></head><body></body></html>", true,
         "Vaar regels"},
        {"h1.htm", "<html><head><title></title>\n<h1 class=\"x\">Brug <b>hoogtes</b></h1></head>", true,
         "Brug <b>hoogtes</b>"},
        {"bom.html", "\xEF\xBB\xBF<title>Sluizen \xC3\xA9\xC3\xA9n</title>", true, "Sluizen één"},
        {"none.html", "<html><head></head>\n<body><h1>Too late</h1></body></html>", false, ""},
        {"open.html", "<title>never closed", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.Write(QString::fromUtf8(c.Name), c.Content);
        // The old text must be gone after a failed search too, so callers cannot show a stale
        // title.
        QString title = u"old"_qs;
        EXPECT_EQ(TryGetHtmlTitle(path, title), c.Found);
        EXPECT_EQ(title, QString::fromUtf8(c.Title));
        const QString shown = GetTitleFromFile(path);
        // Without a title the file's name serves, less its last suffix: "none.html" gives "none".
        EXPECT_EQ(shown, c.Found ? QString::fromUtf8(c.Title) : QFileInfo(path).completeBaseName());
    }
    QString title = u"old"_qs;
    EXPECT_FALSE(TryGetHtmlTitle(dir.File(u"missing.html"_qs), title));
    EXPECT_TRUE(title.isEmpty());

    // Reading stops at the end of the head.
    QByteArray late = "<html><head></head>\n";
    late += "<body><title>in the body</title></body>";
    EXPECT_FALSE(TryGetHtmlTitle(dir.Write(u"late.html"_qs, late), title));
    // And after 2000 lines.
    QByteArray longHead = "<html><head>\n";
    for (int i = 0; i < 2100; ++i)
        longHead += "<meta>\n";
    longHead += "<title>far</title></head>";
    EXPECT_FALSE(TryGetHtmlTitle(dir.Write(u"long.html"_qs, longHead), title));
}

TEST(TitleFromFile, OtherFiles) {
    TTempDir dir;
    const QString pdf = dir.Write(u"Vaarkaart 2024.v2.pdf"_qs, "%PDF");
    // Only the last suffix is dropped, so the dots within the name survive.
    EXPECT_EQ(GetTitleFromFile(pdf), u"Vaarkaart 2024.v2"_qs);
    // A text file named .txt is not read for a title.
    const QString txt = dir.Write(u"notes.txt"_qs, "<title>no</title>");
    EXPECT_EQ(GetTitleFromFile(txt), u"notes"_qs);
    // The suffix is recognised in capitals too.
    const QString upper = dir.Write(u"GIDS.HTML"_qs, "<title>Gids</title>");
    EXPECT_EQ(GetTitleFromFile(upper), u"Gids"_qs);
}
