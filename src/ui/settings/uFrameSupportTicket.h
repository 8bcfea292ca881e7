#pragma once

// The support ticket form a host window embeds (the fatal-error dialog does): name, e-mail and
// a description of the problem, sent with the attachments the host hands in. The request runs
// on a thread of its own while the form shows that it is sending; a second click meanwhile does
// nothing. After a successful send the button reads "Klaar" and a click raises OnFinished, with
// which the host closes itself. Main thread only.

#include "uDesignTexts.h"
#include "uQMSupportTicket.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrameSupportTicket : public QWidget {
public:
    explicit TFrameSupportTicket(QWidget* aParent = nullptr);
    ~TFrameSupportTicket() override;

    const TSupportTicketAttachments& Attachments() const { return fAttachments; }
    void SetAttachments(const TSupportTicketAttachments& aValue) { fAttachments = aValue; }
    const QString& Subject() const { return fSubject; }
    void SetSubject(const QString& aValue) { fSubject = aValue; }
    QString GetRequesterName() const;
    void SetRequesterName(const QString& aValue);
    QString GetRequesterEmail() const;
    void SetRequesterEmail(const QString& aValue);
    void SetOnFinished(std::function<void(QObject* Sender)> aValue);

    bool Sending() const { return fSending; }
    bool Sent() const { return fSent; }

    void SetInitialFocus();
    void SetStatus(int aImageIndex, const QString& aText);
    void RefreshSendEnabled();
    void FieldChanged();
    void btnSendClick();
    // Puts the captions in the current language.
    void Translate();

    QWidget* layoutName = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* editName = nullptr;
    QWidget* layoutEMail = nullptr;
    QLabel* lblEMail = nullptr;
    QLineEdit* editEmail = nullptr;
    QWidget* layoutMessage = nullptr;
    QLabel* lblMessageInfo = nullptr;
    QPlainTextEdit* memoMessage = nullptr;
    QWidget* layoutButtons = nullptr;
    QPushButton* btnSend = nullptr;
    QWidget* layoutStatus = nullptr;
    QLabel* glyphState = nullptr;
    QLabel* lblStatus = nullptr;

private:
    void ShowOutcome(const TSupportTicketResult& aResult);

    TSupportTicketAttachments fAttachments;
    QString fSubject;
    bool fSending = false;
    bool fSent = false;
    std::function<void(QObject* Sender)> fOnFinished;
    TDesignTexts fTexts;
    // Declared last: destroyed first, so that no answer reaches the controls once they go.
    std::unique_ptr<TSupportTicketSender> fSender;
};
