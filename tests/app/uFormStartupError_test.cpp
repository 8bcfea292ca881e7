// The start-up error window's "Verstuur" against a loopback HTTPS support desk: the log goes as
// a ticket with the account e-mail of the main ini file; when it cannot go, the user is handed
// the log and the contact page (caught here instead of a browser) to send it by hand.

#include "AccountTestServer.h"
#include "LoopbackTicketDesk.h"
#include "TestSupport.h"
#include "uDirectories.h"
#include "uFormStartupError.h"
#include "uLogging.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Receives what the window hands to the desktop.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    TUrlCatcher() {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Catch");
    }
    ~TUrlCatcher() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Urls;
public slots:
    void Catch(const QUrl& aUrl) { Urls.append(aUrl); }
};

std::string PartContent(const TFormPost& aPost, const std::string& aName) {
    for (const auto& part : aPost.Parts)
        if (part.Name == aName)
            return part.Content;
    return "<absent>";
}

// Whether aLabel shows text in about aColour.
bool DrawnIn(QLabel* aLabel, const QColor& aColour) {
    const QImage image = aLabel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - aColour.red()) < 50 && std::abs(c.green() - aColour.green()) < 50 &&
                std::abs(c.blue() - aColour.blue()) < 50)
                return true;
        }
    return false;
}

} // namespace

TEST(FormStartupError, SendsTheLogAsATicketOrHandsItToTheUser) {
    ASSERT_TRUE(AccountPki().Ok);
    TTempDir dir;
    const QString savedIni = gIniFilename;
    const QString logFile = dir.File("QuillmereFMX.log");
    const QColor green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    struct TCase {
        const char* Name;
        const char* Ini;
        int DeskStatus;
        bool Sent;
    };
    const TCase cases[] = {
        {"the desk accepts", "[mydata]\nemail=schipper@example.org\n", 200, true},
        {"the desk refuses", "[mydata]\nemail=schipper@example.org\n", 500, false},
        {"no e-mail to answer to", "[general]\n", 200, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(TryLogStart(logFile));
        Log(QStringLiteral("Application.Run"));
        Log(QStringLiteral("Irrecoverable error encountered"));
        gIniFilename = dir.File("QuillmereFMX.ini");
        ASSERT_TRUE(WriteFile(gIniFilename, QByteArray(c.Ini)));
        TLoopbackTicketDesk desk(AccountPki());
        desk.Status = c.DeskStatus;
        if (c.DeskStatus != 200)
            desk.Reply = R"({"success":false,"message":"kapot"})";
        TUrlCatcher catcher;

        TFormStartupError form;
        form.show();
        form.btnOpenLog->click();
        const bool hasEMail = std::string(c.Ini).find("email=") != std::string::npos;
        if (hasEMail) {
            EXPECT_FALSE(form.btnOpenLog->isEnabled()) << "disabled while the ticket is on its way";
        }
        ASSERT_TRUE(WaitFor([&] { return !form.lblStatus->text().isEmpty(); }, std::chrono::seconds(30)));
        QApplication::processEvents();

        const std::vector<TFormPost> posts = desk.Server.Posts();
        if (hasEMail) {
            ASSERT_EQ(posts.size(), 1u);
            const TFormPost& post = posts.front();
            EXPECT_EQ(PartContent(post, "requesterEmail"), "schipper@example.org");
            EXPECT_EQ(PartContent(post, "requesterName"), "");
            EXPECT_EQ(QString::fromStdString(PartContent(post, "ticketSubject")),
                      SupportTicketSubject(QStringLiteral("Opstartfout")));
            EXPECT_EQ(QString::fromStdString(PartContent(post, "ticketBody")), form.lblTitle->text());
            bool logAttached = false;
            for (const auto& part : post.Parts)
                if (part.Filename == "QuillmereFMX.log")
                    logAttached = part.Content.find("Irrecoverable error encountered") != std::string::npos;
            EXPECT_TRUE(logAttached);
        } else {
            EXPECT_TRUE(posts.empty());
        }

        if (c.Sent) {
            EXPECT_EQ(form.lblStatus->text(),
                      QStringLiteral("Verstuurd. Je ontvangt een bevestiging per e-mail."));
            EXPECT_EQ(form.btnOpenLog->text(), QStringLiteral("Verstuurd"));
            EXPECT_FALSE(form.btnOpenLog->isEnabled());
            EXPECT_TRUE(DrawnIn(form.lblStatus, green));
            EXPECT_TRUE(catcher.Urls.isEmpty());
            LogStop();
        } else {
            EXPECT_EQ(form.lblStatus->text(),
                      QStringLiteral(
                          "Versturen mislukt -- het logbestand wordt geopend, mail het handmatig door."));
            EXPECT_EQ(form.btnOpenLog->text(), QStringLiteral("Verstuur"));
            EXPECT_TRUE(form.btnOpenLog->isEnabled());
            EXPECT_TRUE(DrawnIn(form.lblStatus, red));
            EXPECT_TRUE(catcher.Urls.contains(QUrl(QStringLiteral("https://www.quillmere.nl/contact/"))))
                << catcher.Urls.size();
        }
    }
    gIniFilename = savedIni;
}

#include "uFormStartupError_test.moc"
