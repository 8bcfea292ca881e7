#pragma once

// Tests whether a web address answers (the object inspector's overlay test): each press of the
// start button adds the address, the status code and the message of the probe to the memo.
// The probe (up to five seconds for the connection) runs on a pool thread, so the window and
// the program stay responsive; the start button is disabled while it runs. A window closed
// during a probe simply drops its result.

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class TFormURLTester : public QDialog {
public:
    explicit TFormURLTester(QWidget* aOwner);
    ~TFormURLTester() override;

    void SetURL(const QString& aURL);
    void btnGoClick();
    bool Testing() const { return fTesting; }

    QLineEdit* editURL = nullptr;
    QToolButton* btnGo = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLabel* StatusBar = nullptr;

    // Called on the main thread after each test's lines were added (for whoever waits).
    std::function<void()> OnTested;

private:
    void ShowResult(const QString& aURL, int aCode, const QString& aMessage);

    bool fTesting = false;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
