#include "TestSupport.h"
#include "uAppSettings.h"
#include "uFrameSettings_library.h"
#include "uIniFile.h"
#include "uLocalLibrary.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LibraryPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ini = std::make_unique<TIniFile>(Work.File(QStringLiteral("main.ini")));
        AppSettings = std::make_unique<TAppSettings>(Ini.get());
        AppSettings->LocalLibrary()->SetRootDir(Library.Path());
        Page.OnLog = [this](const QString& aMsg, TLogLevel aLevel) { Logged.emplace_back(aMsg, aLevel); };
        Page.resize(400, 500);
    }
    QString Make(const QString& aName, const QByteArray& aData = "%PDF-1.4 source") {
        const QString file = Sources.File(aName);
        WriteFile(file, aData);
        return file;
    }
    static std::unique_ptr<QMimeData> Files(const QStringList& aFiles) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& file : aFiles)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        return data;
    }

    TTempDir Work, Library, Sources;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TAppSettings> AppSettings;
    std::vector<std::pair<QString, TLogLevel>> Logged;
    TFrameSettings_library Page;
};

TEST_F(LibraryPageTest, AnEmptyLibrarySaysSo) {
    Page.SetAppSettings(AppSettings.get());
    EXPECT_EQ(Page.TabControl->currentWidget(), Page.tiNoItems);
    EXPECT_EQ(Page.lblNoItems1->text(), QStringLiteral("Geen naslagwerken gevonden"));
}

TEST_F(LibraryPageTest, DocumentsAreListedAndClickedOpenByFileName) {
    WriteFile(Library.File(QStringLiteral("KB20250101-Vaarregels.pdf")), "%PDF-1.4");
    Page.SetAppSettings(AppSettings.get());
    ASSERT_EQ(Page.lbItems->count(), 1);
    EXPECT_EQ(Page.TabControl->currentWidget(), Page.tiItems);
    EXPECT_FALSE(Page.lbItems->item(0)->icon().isNull());
    QString clicked;
    Page.OnBookClicked = [&](TObject*, const QString& aFile) { clicked = aFile; };
    Page.lbItemsItemClick(Page.lbItems->item(0));
    EXPECT_EQ(QFileInfo(clicked).fileName(), QStringLiteral("KB20250101-Vaarregels.pdf"));
}

TEST_F(LibraryPageTest, OnlyDragsOfPdfFilesAreAccepted) {
    const QString a = Make(QStringLiteral("a.pdf"));
    const QString b = Make(QStringLiteral("B.PDF"));
    const QString text = Make(QStringLiteral("notes.txt"));
    struct TCase {
        QStringList Files;
        Qt::DropAction Action;
    };
    const std::vector<TCase> cases = {
        {{a, b}, Qt::CopyAction},
        {{a, text}, Qt::IgnoreAction},
        {{}, Qt::IgnoreAction},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFrameSettings_library::lbItemsDragOver(Files(c.Files).get()), c.Action);
    QMimeData plain;
    plain.setText(QStringLiteral("just text"));
    EXPECT_EQ(TFrameSettings_library::lbItemsDragOver(&plain), Qt::IgnoreAction);
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.pdf"))});
    EXPECT_EQ(TFrameSettings_library::lbItemsDragOver(&remote), Qt::IgnoreAction);
}

TEST_F(LibraryPageTest, DroppedPdfsAreCopiedUnderTheirNameAndAnExistingOneStays) {
    Page.SetAppSettings(AppSettings.get());
    const QString a = Make(QStringLiteral("KB20250101-Boeien.pdf"));
    const QString b = Make(QStringLiteral("KB20250102-Lichten.pdf"));
    WriteFile(Library.File(QStringLiteral("KB20250102-Lichten.pdf")), "%PDF-1.4 the library's own");
    Page.lbItemsDragDrop(Files({a, b}).get());
    EXPECT_EQ(ReadFile(Library.File(QStringLiteral("KB20250101-Boeien.pdf"))), QByteArray("%PDF-1.4 source"));
    EXPECT_EQ(ReadFile(Library.File(QStringLiteral("KB20250102-Lichten.pdf"))),
              QByteArray("%PDF-1.4 the library's own"));
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_TRUE(
        Logged[0].first.startsWith(QStringLiteral("Unable to copy ") + b + QStringLiteral(" to library: ")));
    EXPECT_EQ(Logged[0].second, TLogLevel::llError);
    EXPECT_EQ(Page.lbItems->count(), 2);
}

} // namespace
