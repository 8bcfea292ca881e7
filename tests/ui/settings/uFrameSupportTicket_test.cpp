// The support ticket form and the feedback page against a loopback HTTPS support desk: which
// inputs let the button send, the sending state while the request runs off the main thread,
// the outcomes as the user reads them (the service's error text as plain text, the colours of
// the feedback page's status), the subject and attachments a feedback carries, and the account
// link that is the page's only way into the typed commands.

#include "AccountTestServer.h"
#include "LoopbackTicketDesk.h"
#include "SettingsTestSupport.h"

#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uDirectories.h"
#include "uFrameSettings_feedback.h"
#include "uFrameSupportTicket.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Drives both support forms through their real widgets and checks each send from both ends. A
// fixture builds and shows the form, a test fills it and clicks its button, and WaitFor then waits
// until Sending() is false. After that the test reads the label, button and memo on one side, and
// the posts the loopback desk recorded on the other. For a refused connection the base URL is
// pointed at a closed port, which must happen after the desk is made. The log path is a global
// that the feedback fixture saves and puts back, so one test's log does not leak into the next.
struct TDesk : TLoopbackTicketDesk {
    TDesk() : TLoopbackTicketDesk(AccountPki()) {}
};

// Stands for a support desk that cannot be reached. Both forms answer it with a text saying it is
// unknown whether the message arrived.
QString ClosedPortURL() {
    return QStringLiteral("https://127.0.0.1:%1").arg(ClosedLoopbackPort());
}

// How many pixels of aImage are close to aColour.
int CountNear(const QImage& aImage, const QColor& aColour) {
    int n = 0;
    const QImage img = aImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each channel must differ by less than 40, so the soft edges of drawn letters still
            // count in part. For the green 0,128,0 a pixel of 0,167,0 counts and 0,168,0 does not;
            // a white background fails on red and blue.
            if (std::abs(c.red() - aColour.red()) < 40 && std::abs(c.green() - aColour.green()) < 40 &&
                std::abs(c.blue() - aColour.blue()) < 40)
                ++n;
        }
    return n;
}

// Saved for a look by eye when QFMX_SCREENSHOT_DIR is set.
void SaveScreenshot(QWidget* aWidget, const char* aName) {
    // An unset and an empty variable both mean no picture. The result of the save is not looked
    // at, so a folder that cannot be written does not fail a test.
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(aName)));
}

// Gives the first part with this name. The marker for a missing part keeps it apart from a part
// that was sent empty: a feedback must carry an empty requesterName, and leaving the field out
// would fail that check.
std::string PartContent(const TFormPost& aPost, const std::string& aName) {
    for (const auto& part : aPost.Parts)
        if (part.Name == aName)
            return part.Content;
    return "<absent>";
}

} // namespace

// The ticket form -----------------------------------------------------------------------------

struct TicketForm : ::testing::Test {
    // When the assertion fails, googletest skips the test body but still runs TearDown. Form is
    // then still null, which delete accepts.
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok);
        Form = new TFrameSupportTicket();
        Form->resize(420, 520);
        // A child widget only reports isVisible() when its window is shown. Without this the check
        // that no status is visible before a send would pass for any form.
        Form->show();
    }
    void TearDown() override { delete Form; }
    void Fill(const QString& aName, const QString& aEMail, const QString& aMessage) {
        Form->SetRequesterName(aName);
        Form->SetRequesterEmail(aEMail);
        Form->memoMessage->setPlainText(aMessage);
    }
    // click() does nothing on a disabled button, so with incomplete input the wait ends at once
    // and nothing is sent. A timeout ends only this helper, and the test goes on with its own
    // checks.
    void SendAndWait() {
        Form->btnSend->click();
        ASSERT_TRUE(WaitFor([&] { return !Form->Sending(); }, std::chrono::seconds(20)));
    }
    TFrameSupportTicket* Form = nullptr;
};

// The cases share one form, and each Fill replaces all three inputs. The accepted case comes
// first, so the second one also shows that the button goes off again. The accepted e-mail has
// spaces around it, which must not make it invalid.
TEST_F(TicketForm, TheButtonSendsOnlyWithNameValidEMailAndMessage) {
    struct TCase {
        const char* Name;
        QString User, EMail, Message;
        bool Enabled;
    };
    const std::vector<TCase> cases{
        {"all there", QStringLiteral("Kees"), QStringLiteral(" k@example.nl "),
         QStringLiteral("Het werkt niet"), true},
        {"no name", QStringLiteral("  "), QStringLiteral("k@example.nl"), QStringLiteral("x"), false},
        {"server part without dot", QStringLiteral("Kees"), QStringLiteral("k@example"), QStringLiteral("x"),
         false},
        {"message of spaces", QStringLiteral("Kees"), QStringLiteral("k@example.nl"), QStringLiteral(" \n "),
         false},
        {"e-mail of spaces", QStringLiteral("Kees"), QStringLiteral("   "), QStringLiteral("x"), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill(c.User, c.EMail, c.Message);
        EXPECT_EQ(Form->btnSend->isEnabled(), c.Enabled);
    }
    EXPECT_EQ(Form->Subject(), QStringLiteral("Supportmelding - Quillmeres"));
    EXPECT_FALSE(Form->layoutStatus->isVisible()) << "no status before a send";
}

TEST_F(TicketForm, ASuccessfulSendEndsInKlaarAndTheClickAfterItFinishes) {
    TDesk desk;
    // Keeps the request open for 600 ms, so that the second click below falls within the send.
    desk.Delay = std::chrono::milliseconds(600);
    Fill(QStringLiteral(" Kees "), QStringLiteral("k@example.nl"), QStringLiteral("  Het werkt niet  "));
    Form->SetAttachments({{QStringLiteral("Log.txt"), "log"}});
    Form->btnSend->click();
    // While the desk thinks, the form shows that it sends and takes no second click.
    EXPECT_TRUE(Form->Sending());
    EXPECT_FALSE(Form->btnSend->isEnabled());
    EXPECT_EQ(Form->lblStatus->text(), QStringLiteral("De melding wordt verzonden..."));
    // The button is disabled here, and click() on it would never reach the handler. Calling the
    // handler directly tests that it refuses a second send by itself.
    Form->btnSendClick();
    ASSERT_TRUE(WaitFor([&] { return !Form->Sending(); }, std::chrono::seconds(20)));

    const auto posts = desk.Server.Posts();
    ASSERT_EQ(posts.size(), 1u) << "one request for two clicks";
    // The name and the message were typed with spaces around them and must arrive trimmed.
    EXPECT_EQ(PartContent(posts[0], "requesterName"), "Kees");
    EXPECT_EQ(PartContent(posts[0], "ticketBody"), "Het werkt niet");
    // The desk gets the app and platform in front of the form's own subject: "Quillmeres app
    // (Linux) - " followed by what Subject() returns.
    EXPECT_EQ(PartContent(posts[0], "ticketSubject"), "Quillmeres app (Linux) - Supportmelding - Quillmeres");
    EXPECT_EQ(PartContent(posts[0], "ticketFile"), "log");

    EXPECT_TRUE(Form->Sent());
    EXPECT_EQ(Form->btnSend->text(), QStringLiteral("Klaar"));
    EXPECT_FALSE(Form->btnSend->isEnabled()) << "no OnFinished handler: nothing to finish";
    EXPECT_EQ(Form->lblStatus->text(), QStringLiteral("Verstuurd! Je ontvangt een bevestiging per e-mail."));
    SaveScreenshot(Form, "ticket_sent.png");
    int finished = 0;
    // Setting the handler after the send must enable the button at once. From then on the same
    // button calls the handler and no longer sends.
    Form->SetOnFinished([&](QObject*) { ++finished; });
    EXPECT_TRUE(Form->btnSend->isEnabled());
    Form->btnSend->click();
    EXPECT_EQ(finished, 1);
    // Posts() is asked again because the list above is a copy taken before this click.
    EXPECT_EQ(desk.Server.Posts().size(), 1u) << "a click after the send sends nothing";
}

TEST_F(TicketForm, FailuresKeepTheFormAndShowTheServicesTextAsPlainText) {
    struct TCase {
        const char* Name;
        std::string Reply;
        bool RefuseConnection;
        QString Status;
    };
    // The same text as in the first reply below, once the JSON escapes are resolved. It must reach
    // the label with its tags intact, and it also marks the case that gets a screenshot.
    const QString markup = QStringLiteral("<b>Ticket</b> <a href=\"/RESET\">geweigerd</a>");
    const std::vector<TCase> cases{
        {"the service's text",
         R"({"success":false,"errorMessage":"<b>Ticket</b> <a href=\"/RESET\">geweigerd</a>"})", false,
         markup},
        {"a refusal without text", R"({"success":false})", false,
         QStringLiteral("De melding kon niet worden verstuurd.")},
        {"no connection", "", true,
         QStringLiteral(
             "Onbekend of de melding is aangekomen. Probeer het later nog eens, of mail rechtstreeks "
             "naar support@kestrava.nl.")},
    };
    // One form goes through all cases, so the later rounds also prove that a failed send leaves it
    // able to send again.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesk desk;
        desk.Reply = c.Reply;
        // The address changes only after the desk exists, so that this request goes to the closed
        // port and not to the desk.
        if (c.RefuseConnection)
            SetSupportTicketBaseURL(ClosedPortURL());
        Fill(QStringLiteral("Kees"), QStringLiteral("k@example.nl"), QStringLiteral("x"));
        SendAndWait();
        EXPECT_EQ(Form->lblStatus->text(), c.Status);
        if (c.Status == markup)
            SaveScreenshot(Form, "ticket_error.png");
        EXPECT_FALSE(Form->Sent());
        EXPECT_TRUE(Form->btnSend->isEnabled()) << "the user may try again";
        EXPECT_EQ(Form->btnSend->text(), QStringLiteral("Verstuur"));
    }
    // What the user sees is the text with its tags, drawn as a plain label draws it.
    QLabel plain;
    // The two labels are compared pixel by pixel, so the reference needs the same wrapping, font,
    // text and size. A different width alone could break the lines elsewhere.
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(true);
    plain.setFont(Form->lblStatus->font());
    plain.setText(markup);
    plain.resize(Form->lblStatus->size());
    // The last case left the no-connection text on the label, so the markup is set again before
    // the two are compared.
    Form->SetStatus(2, markup);
    EXPECT_EQ(Form->lblStatus->textFormat(), Qt::PlainText);
    // Both pictures are brought to one format without alpha, so only the drawn colours count.
    EXPECT_EQ(Form->lblStatus->grab().toImage().convertToFormat(QImage::Format_RGB32),
              plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(TicketForm, ClosingTheFormDuringASendNeitherWaitsNorCallsBack) {
    TDesk desk;
    // Must stay well above the 2000 ms limit below. A destructor that waited for the answer would
    // need about 3700 ms, as 300 of the 4000 have passed by then.
    desk.Delay = std::chrono::milliseconds(4000);
    Fill(QStringLiteral("Kees"), QStringLiteral("k@example.nl"), QStringLiteral("x"));
    Form->btnSend->click();
    ASSERT_TRUE(Form->Sending());
    // The condition never holds, so this only lets 300 ms go by with the request under way. Its
    // result means nothing here.
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    delete Form;
    // TearDown deletes Form as well; null keeps it from deleting the same form twice.
    Form = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    WaitFor([] { return false; }, std::chrono::milliseconds(200)); // no queued answer may land
}

// The feedback page ---------------------------------------------------------------------------

struct FeedbackPage : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok);
        Fixture.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        Area.resize(420, 700);
        // The layout belongs to Area, which deletes it.
        new QVBoxLayout(&Area);
        fSavedLog = gLogDirName;
    }
    void TearDown() override {
        // Page goes here, before the fixture's members are destroyed. Area is therefore still
        // alive, and so is the Commands list that the page's handler writes to.
        delete Page;
        gLogDirName = fSavedLog;
    }
    // The account's e-mail is set before the page is made, as it decides whether the page may
    // send. Call this once per test: Page holds a single page, and TearDown deletes only that one.
    void Open(const QString& aEMail) {
        Fixture.Root->AccountSettings()->SetEMail(aEMail);
        Page = TFrameSettings_Feedback::Edit(&Area, Fixture.Root->AppSettings());
        Page->OnCommand = [this](const QString& aCommand) { Commands.push_back(aCommand); };
        Area.show();
    }
    void SendAndWait() {
        Page->btnSend->click();
        ASSERT_TRUE(WaitFor([&] { return !Page->Sending(); }, std::chrono::seconds(20)));
    }
    TSettingsFixture Fixture;
    QWidget Area;
    TFrameSettings_Feedback* Page = nullptr;
    std::vector<QString> Commands;

private:
    QString fSavedLog;
};

TEST_F(FeedbackPage, WithoutAccountEMailTheHintLinksToTheAccountPageAndNothingSends) {
    Open(QString());
    // With a message filled in, the missing e-mail is the only thing left that can keep the button
    // off.
    Page->memoBody->setPlainText(QStringLiteral("Mooi programma"));
    EXPECT_FALSE(Page->btnSend->isEnabled());
    EXPECT_TRUE(Page->layoutNoEMail->isVisible());
    EXPECT_TRUE(Page->lblSendingDisabled->text().startsWith(QStringLiteral(
        "Je kunt feedback versturen nadat je je email adres hebt opgegeven. Ga daarvoor naar ")));
    EXPECT_TRUE(Page->lblSendingDisabled->text().contains(QStringLiteral("href=\"/GOTO SETTINGS-ACCOUNT\"")));
    // Only the page's own link reaches the typed commands.
    emit Page->lblSendingDisabled->linkActivated(QStringLiteral("/RESET SILENT"));
    // The signal is emitted directly, so the page's handler gets links its label does not contain.
    // Of the three only the last may end up in Commands, and comparing the whole list also catches
    // an extra one.
    emit Page->lblSendingDisabled->linkActivated(QStringLiteral("https://example.org/"));
    emit Page->lblSendingDisabled->linkActivated(QStringLiteral("/GOTO SETTINGS-ACCOUNT"));
    EXPECT_EQ(Commands, std::vector<QString>{QStringLiteral("/GOTO SETTINGS-ACCOUNT")});
    SaveScreenshot(&Area, "feedback_no_email.png");
    EXPECT_EQ(Page->CurrentSubject(), QStringLiteral("Ik heb een idee")) << "the idea is chosen at first";
}

TEST_F(FeedbackPage, AFeedbackCarriesTheChosenSubjectTheScreenshotAndTheLog) {
    TDesk desk;
    TTempDir dir;
    // Despite its name, the global takes the path of the log file itself and not of its folder.
    gLogDirName = dir.Write(QStringLiteral("Log.txt"), QByteArray(1024, 'L'));
    Open(QStringLiteral("kees@example.nl"));
    EXPECT_FALSE(Page->layoutNoEMail->isVisible());
    EXPECT_TRUE(Page->btnSend->isEnabled()) << "an empty body may be sent";
    QImage chart(64, 48, QImage::Format_RGB32);
    // Three different channel values, so swapped channels would show. PNG keeps colours exactly,
    // which is why the check below can ask for this very colour.
    chart.fill(QColor(0x12, 0x34, 0x56));
    Page->OnTakeScreenshot = [&] { return chart; };
    Page->cbScreenshot->setChecked(true);
    Page->cbLogfile->setChecked(true);
    SendAndWait();

    const auto posts = desk.Server.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const TFormPost& post = posts[0];
    EXPECT_EQ(PartContent(post, "requesterName"), "");
    EXPECT_EQ(PartContent(post, "requesterEmail"), "kees@example.nl");
    EXPECT_EQ(PartContent(post, "ticketSubject"), "Quillmeres app (Linux) - Ik heb een idee");
    EXPECT_EQ(PartContent(post, "ticketBody"), "");
    // The parts are read by position from here on: the four fields take 0 to 3, the screenshot 4
    // and the log 5. The assertion stops the test before an index can run past the end.
    ASSERT_EQ(post.Parts.size(), 6u) << "four fields, the screenshot and the log (no exceptions log here)";
    EXPECT_EQ(post.Parts[4].Filename, "Scherm.png");
    EXPECT_EQ(post.Parts[4].ContentType, "image/png");
    const QImage sent = QImage::fromData(QByteArray::fromStdString(post.Parts[4].Content), "PNG");
    ASSERT_FALSE(sent.isNull());
    EXPECT_EQ(sent.pixelColor(10, 10), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(post.Parts[5].Filename, "Log.txt");
    EXPECT_EQ(post.Parts[5].ContentType, "text/plain");
    EXPECT_EQ(post.Parts[5].Content, std::string(1024, 'L'));

    // The outcome in green; the text is drawn in that colour.
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Verstuurd. Je ontvangt een bevestiging per e-mail."));
    EXPECT_GT(CountNear(Page->lblStatus->grab().toImage(), QColor(0x00, 0x80, 0x00)), 20);
    // A successful send empties the message, while a failed one keeps it. The button stays on
    // because an empty body may be sent.
    EXPECT_TRUE(Page->memoBody->toPlainText().isEmpty());
    EXPECT_TRUE(Page->btnSend->isEnabled());
    SaveScreenshot(&Area, "feedback_sent.png");
}

TEST_F(FeedbackPage, SubjectsFollowTheRadioButtons) {
    Open(QStringLiteral("kees@example.nl"));
    Page->rbLikes->setChecked(true);
    EXPECT_EQ(Page->CurrentSubject(), QStringLiteral("Leuk! Verder uitwerken"));
    Page->rbDislikes->setChecked(true);
    EXPECT_EQ(Page->CurrentSubject(), QStringLiteral("Kan beter, ik heb een storing"));
    // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity must go before
    // all three can be off.
    for (QRadioButton* rb : {Page->rbIdeas, Page->rbLikes, Page->rbDislikes}) {
        rb->setAutoExclusive(false);
        rb->setChecked(false);
    }
    // In a button group it is the group's setting that counts. There rbDislikes, checked last,
    // would survive the loop, so it is unchecked once more after the group is loosened. Without a
    // group the loop has already done it.
    auto* group = Page->rbIdeas->group();
    if (group)
        group->setExclusive(false);
    Page->rbDislikes->setChecked(false);
    EXPECT_EQ(Page->CurrentSubject(), QStringLiteral("Feedback"));
    // A screenshot that cannot be made and a missing log are left out.
    gLogDirName = QStringLiteral("/nonexistent/Log.txt");
    Page->OnTakeScreenshot = [] { return QImage(); };
    Page->cbScreenshot->setChecked(true);
    Page->cbLogfile->setChecked(true);
    // The attachments are collected directly, without a send. Both boxes are checked, yet neither
    // source yields anything, and the list must be empty rather than hold empty files.
    EXPECT_TRUE(Page->CollectAttachments().empty());
}

TEST_F(FeedbackPage, FailuresShowInRedAndKeepTheMessage) {
    struct TCase {
        const char* Name;
        std::string Reply;
        bool RefuseConnection;
        QString Status;
    };
    // A text from the service is shown as it came, tags included. A refusal without one gets the
    // page's own text. Without a connection the page may not claim failure, only that the outcome
    // is unknown.
    const std::vector<TCase> cases{
        {"refused with text", R"({"success":false,"errorMessage":"<i>Te vaak</i>"})", false,
         QStringLiteral("<i>Te vaak</i>")},
        {"refused without text", R"({"success":false})", false, QStringLiteral("Versturen mislukt.")},
        {"no connection", "", true,
         QStringLiteral("Onbekend of het bericht is aangekomen. Probeer het later nog eens.")},
    };
    Open(QStringLiteral("kees@example.nl"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesk desk;
        desk.Reply = c.Reply;
        if (c.RefuseConnection)
            SetSupportTicketBaseURL(ClosedPortURL());
        Page->memoBody->setPlainText(QStringLiteral("Mijn bericht"));
        // Click and wait are separate here, unlike in SendAndWait, because the sending state is
        // checked in between.
        Page->btnSend->click();
        EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Bezig met versturen..."));
        EXPECT_FALSE(Page->btnSend->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return !Page->Sending(); }, std::chrono::seconds(20)));
        EXPECT_EQ(Page->lblStatus->text(), c.Status);
        EXPECT_EQ(Page->lblStatus->textFormat(), Qt::PlainText);
        EXPECT_GT(CountNear(Page->lblStatus->grab().toImage(), QColor(0xFF, 0x00, 0x00)), 20);
        EXPECT_EQ(Page->memoBody->toPlainText(), QStringLiteral("Mijn bericht"));
        if (c.RefuseConnection)
            SaveScreenshot(&Area, "feedback_failed.png");
        EXPECT_TRUE(Page->btnSend->isEnabled());
    }
}
