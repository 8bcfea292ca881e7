#pragma once

// The feedback page: the user's idea, compliment or complaint goes to the support desk as a
// ticket from the account's e-mail address, with a screenshot of the chart and the log files
// when ticked. Without an account e-mail the page says where to enter one (a link to the
// account page) and cannot send. The request runs on a thread of its own while the page shows
// that it is sending. Main thread only.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"
#include "uQMSupportTicket.h"

#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TAppSettings;

class TFrameSettings_Feedback : public TFrameSettings_CustomScrollbox {
public:
    // The typed command behind the account link; the only one the page hands on.
    static inline const QString cAccountPageCommand = QStringLiteral("/GOTO SETTINGS-ACCOUNT");

    explicit TFrameSettings_Feedback(QWidget* aOwner = nullptr);
    ~TFrameSettings_Feedback() override;

    static TFrameSettings_Feedback* Edit(QWidget* aOwner, TAppSettings* aAppSettings);
    static void Register();

    TAppSettings* AppSettings() const { return fAppSettings; }
    void SetAppSettings(TAppSettings* aValue);
    bool Sending() const { return fSending; }

    void Display() override;
    void RefreshSendEnabled();
    void MemoBodyChanged();
    void lblSendingDisabledAnchorClick(const QString& aAnchor);
    void btnSendClick();

    // The subject and attachments a click would send now.
    QString CurrentSubject() const;
    TSupportTicketAttachments CollectAttachments() const;

    // The chart as the user sees it (the map frame); a null image leaves the screenshot out.
    std::function<QImage()> OnTakeScreenshot;
    // Runs a typed command (the account link).
    std::function<void(const QString& aCommand)> OnCommand;

    QLabel* lblTitle = nullptr;
    QRadioButton* rbIdeas = nullptr;
    QRadioButton* rbLikes = nullptr;
    QRadioButton* rbDislikes = nullptr;
    QCheckBox* cbScreenshot = nullptr;
    QCheckBox* cbLogfile = nullptr;
    QPlainTextEdit* memoBody = nullptr;
    QPushButton* btnSend = nullptr;
    QWidget* layoutNoEMail = nullptr;
    QLabel* lblSendingDisabled = nullptr;
    QWidget* layoutPrivacyStatement = nullptr;
    QLabel* lblPrivacyStatement = nullptr;
    QWidget* layoutStatus = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    void TranslateDesignTexts() override;

private:
    QString AccountEMail() const;
    void SetStatus(const QColor& aColor, const QString& aText);
    void ShowOutcome(const TSupportTicketResult& aResult);

    TAppSettings* fAppSettings = nullptr;
    bool fSending = false;
    TDesignTexts fTexts;
    std::unique_ptr<TSupportTicketSender> fSender;
};
