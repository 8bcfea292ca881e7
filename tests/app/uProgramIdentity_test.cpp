// How the desktop knows the program: its menu entry and window icon, and Qt's own dialogs in
// the program's language, on the offscreen platform.

#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSupport.h"
#include "uDM_Language.h"
#include "uProgram.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QString DesktopFile() {
    return QStringLiteral(QFMX_DIST_DIR "/" QFMX_DESKTOP_FILE_NAME ".desktop");
}

QString DesktopKey(const QString& aKey) {
    QFile file(DesktopFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.startsWith(aKey + u'='))
            return line.mid(aKey.size() + 1);
    return QString();
}

} // namespace

// The desktop file the program names exists and is the one the package installs, its icon is
// the program's, and every window shows that icon in each size a panel or switcher asks for.
TEST(ProgramIdentity, NamesItsMenuEntryAndShowsItsIcon) {
    SetProgramIdentity(*qApp);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("QuillmereFMX"));
    ASSERT_TRUE(QFile::exists(DesktopFile())) << DesktopFile().toStdString();
    EXPECT_EQ(DesktopKey("Exec"), QStringLiteral("QuillmereFMX"));
    EXPECT_EQ(DesktopKey("Icon"), QStringLiteral(QFMX_ICON_NAME));
    // The program opens no file given to it, so the entry claims no file types.
    EXPECT_TRUE(DesktopKey("MimeType").isEmpty());

    QWidget window;
    window.show();
    const QIcon icon = window.windowIcon();
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // A rounded tile: the corner is clear, the sea behind the sail is blue.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        const QColor sea = image.pixelColor(size / 8, size / 2);
        EXPECT_EQ(sea.alpha(), 255);
        EXPECT_GT(sea.blue(), sea.red() + 40);
    }
}

// The file dialog's labels and buttons follow the program's language: Dutch as the program
// starts, English after a switch to English, and Dutch again after the switch back.
TEST(ProgramIdentity, QtsDialogsSpeakTheProgramsLanguage) {
    InitializeLanguageModules();
    DM_Language->LangManEngine.LanguageFolder = QStringLiteral(QFMX_APP_LANGUAGES_DIR);
    ASSERT_TRUE(DM_Language->LangManEngine.ApplyQtTranslations())
        << "Qt's Dutch translations are not installed";

    TTempDir folder;
    QFileDialog dialog(nullptr, QString(), folder.Path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    // What the user reads, mnemonics left out (Qt gives the accept button one only at first).
    const auto texts = [&dialog] {
        QStringList result;
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            result << (label ? label->text() : QStringLiteral("?"));
        }
        const auto* box = dialog.findChild<QDialogButtonBox*>();
        for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Open, QDialogButtonBox::Cancel}) {
            const QPushButton* button = box ? box->button(b) : nullptr;
            result << (button ? button->text() : QStringLiteral("?"));
        }
        return result.join(QStringLiteral(" | ")).remove(u'&').toStdString();
    };
    const std::string dutch = "Zoeken in: | Bestandsnaam: | Bestanden van type: | Openen | Annuleren";
    EXPECT_EQ(texts(), dutch);
    EXPECT_FALSE(dialog.grab().toImage().isNull());

    ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QStringLiteral("en")));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), "Look in: | File name: | Files of type: | Open | Cancel");

    ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QStringLiteral("nl")));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), dutch);
    dialog.close();
    FinalizeLanguageModules();
}
