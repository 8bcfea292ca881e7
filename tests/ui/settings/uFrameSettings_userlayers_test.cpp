// The user-layers page over real collection files: the sort with the user's notes on top,
// who may delete what, an import of three files of which one fails (its name shown as text),
// and two GPX exports of one layer into the shares folder.

#include "SettingsTestSupport.h"

#include "uDirectories.h"
#include "uDlgMessage.h"
#include "uFrameSettings_userlayers.h"
#include "uGlobalParams.h"
#include "uHTMLText.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

QByteArray ModelFixture(const QString& aName) {
    return ReadFile(QDir::cleanPath(QStringLiteral(QFMX_FIXTURES_DIR "/../../../model/fixtures/") + aName));
}

// The collection fixture under another name.
QByteArray LayerFile(const QString& aName, bool aCanDelete = true) {
    TTempDir dir;
    const QString file = dir.Write("x.nte", ModelFixture(QStringLiteral("collection_v1.nte")));
    TUserLayer layer;
    layer.LoadFromFile(file);
    layer.SetName(aName);
    layer.SetCanDelete(aCanDelete);
    layer.SaveToFile();
    return ReadFile(file);
}

struct UserLayersPage : ::testing::Test {
    void SetUp() override {
        fSavedShares = gSharesDir;
        gSharesDir = Shares.Path();
        Notes.Write("_usernotes.nte", LayerFile(QStringLiteral("Mijn notities")));
        Notes.Write("b.nte", LayerFile(QStringLiteral("Beta")));
        Notes.Write("c.nte", LayerFile(QStringLiteral("Alpha"), false));
        Notes.Write("a.nte", LayerFile(QStringLiteral("Alpha")));
        Collections.SetRootDir(Notes.Path());
        Area.resize(420, 600);
        new QVBoxLayout(&Area);
        Page = TFrameSettings_UserLayers::Edit(&Area, &Collections);
        Area.show();
        QApplication::processEvents();
    }
    void TearDown() override {
        delete Page;
        TDlgMessage::FreeInstance();
        gSharesDir = fSavedShares;
        paramExpertModus = false;
    }
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < Page->lbSettings->count(); ++i) {
            const auto* c = dynamic_cast<TNoteCollection*>(
                TFrameSettings_Customlist::TagObjectOf(Page->lbSettings->item(i)));
            rows << QStringLiteral("%1:%2").arg(c->Name(), c->Filename());
        }
        return rows;
    }
    TNoteCollection* Layer(const QString& aFile) const {
        for (TNoteCollection* c : Collections.NoteCollections())
            if (c->Filename() == aFile)
                return c;
        return nullptr;
    }

    TTempDir Notes, Shares, Imports;
    TNoteCollections Collections{nullptr};
    QWidget Area;
    TFrameSettings_UserLayers* Page = nullptr;

private:
    QString fSavedShares;
};

} // namespace

TEST_F(UserLayersPage, TheOwnNotesStayOnTopAndEqualNamesGoByFileName) {
    Page->Sort(TSortOrder::soAZ);
    EXPECT_EQ(Rows(),
              (QStringList{"Mijn notities:_usernotes.nte", "Alpha:a.nte", "Alpha:c.nte", "Beta:b.nte"}));
    EXPECT_EQ(Collections.SortOrder(), TSortOrder::soAZ);
    Page->Sort(TSortOrder::soZA);
    EXPECT_EQ(Rows(),
              (QStringList{"Mijn notities:_usernotes.nte", "Beta:b.nte", "Alpha:a.nte", "Alpha:c.nte"}));
    SaveShot(&Area, QStringLiteral("userlayers-list.png"));
}

TEST_F(UserLayersPage, ALayerThatMayNotBeDeletedOnlyGoesInExpertMode) {
    QListWidgetItem* locked = Page->ItemByTagobject(Layer(QStringLiteral("c.nte")));
    QListWidgetItem* free = Page->ItemByTagobject(Layer(QStringLiteral("a.nte")));
    ASSERT_TRUE(locked && free);
    EXPECT_FALSE(Page->CanDeleteItem(locked));
    EXPECT_TRUE(Page->CanDeleteItem(free));

    // The multi-delete passes the locked one by.
    locked->setCheckState(Qt::Checked);
    free->setCheckState(Qt::Checked);
    Page->DeleteCheckedItems();
    EXPECT_NE(Layer(QStringLiteral("c.nte")), nullptr);
    EXPECT_EQ(Layer(QStringLiteral("a.nte")), nullptr);
    EXPECT_TRUE(QFileInfo::exists(Notes.File("a.nte~")));

    paramExpertModus = true;
    EXPECT_TRUE(Page->CanDeleteItem(Page->ItemByTagobject(Layer(QStringLiteral("c.nte")))));
}

TEST_F(UserLayersPage, ThreeImportsOfWhichOneFailsListTheFailureAsText) {
    ASSERT_TRUE(Page->ExportLayer_GPX(Layer(QStringLiteral("b.nte"))));
    const QString gpx = Shares.File("b.GPX");
    ASSERT_TRUE(QFileInfo::exists(gpx));
    const QStringList files{Imports.Write("goed.nte", LayerFile(QStringLiteral("Goed"))),
                            Imports.Write("<i>kapot.nte", "geen collectie"), gpx};
    const int before = Collections.Count();
    Page->ImportFiles(files);
    EXPECT_EQ(Collections.Count(), before + 2);
    const QString errors = Page->ImportErrors().join('\n');
    EXPECT_TRUE(errors.contains(QStringLiteral("2 bestanden geimporteerd"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("'<i>kapot.nte' kon niet worden geimporteerd")))
        << errors.toStdString();
    ASSERT_NE(TDlgMessage::Instance(), nullptr);
    const QString html = TFrameSettings_UserLayers::ImportErrorHTML(Page->ImportErrors());
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;kapot.nte")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>kapot")));
    // The imported ones are renamed and shown.
    bool renamed = false;
    for (TNoteCollection* c : Collections.NoteCollections())
        renamed |= c->Name() == QStringLiteral("Goed (Geïmporteerd)") && c->Visible();
    EXPECT_TRUE(renamed);
}

TEST_F(UserLayersPage, TwoGPXExportsGiveTwoFiles) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    ASSERT_TRUE(Page->ExportLayer_GPX(layer));
    ASSERT_TRUE(Page->ExportLayer_GPX(layer));
    const QStringList files = QDir(Shares.Path()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    for (const QString& file : files)
        EXPECT_TRUE(ReadFile(Shares.File(file)).contains("<gpx"));
}
