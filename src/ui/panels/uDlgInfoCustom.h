#pragma once

// The base of the two read-only report dialogs (the information report and the list of typed
// commands): a card with a title, a rich-text area and an OK button. The report is built when
// the settings are handed over and copied to the clipboard as plain text each time it is
// built. Texts from files and settings go in as plain text, never as markup.
//
// What only the shell knows (the version block, the typed commands, the list of online
// services and whether each is reachable) reaches this library through TDlgInfoShell, which
// the main window fills; this library does not link the shell. Main thread only.

#include "uDlgCustom.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QTextEdit;
class TSettings;

// One typed command of the shell's registry, as the commands report lists it.
struct TInfoCommand {
    QString Category;
    QString Syntax;
    QString Description; // a command without description is not listed
    bool ExpertOnly = false;
};

struct TDlgInfoShell {
    // The program's version block as lines of text.
    std::function<QString()> VersionInfo;
    // The typed commands and help entries in their registered order.
    std::function<std::vector<TInfoCommand>()> CommandDefinitions;
    // The display names of the online services, in the order of the connectivity table.
    std::function<QStringList()> Services;
    // Whether a service is reachable. Must answer at once (from what is known already): the
    // report runs on the main thread and never waits on a network probe.
    std::function<bool(const QString& aService)> ServiceAvailable;
};

// Installs (or, with an empty record, removes) what the shell provides.
void SetDlgInfoShell(TDlgInfoShell aShell);
const TDlgInfoShell& DlgInfoShell();
// The shell's answer; without one, a service counts as reachable unless the program works
// offline.
bool InfoServiceAvailable(const QString& aService);

class TDlgInfoCustom : public TDialogCard {
public:
    explicit TDlgInfoCustom(QWidget* aOwner = nullptr, int aClientWidth = 764, int aClientHeight = 492);

    // Stores the settings root (not owned) and builds the report.
    void SetSettings(TSettings* aSettings);
    TSettings* Settings() const { return fSettings; }
    // The report as it went to the clipboard.
    QString ReportText() const;

    QLabel* lblTitle = nullptr;
    QToolButton* btnClose = nullptr;
    QTextEdit* RE = nullptr;
    QLabel* txtClipboard = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    // Re-translates the form, then clears the editor, lets AddReport fill it (only when there
    // are settings) and copies the result to the clipboard.
    void Display() override;
    void showEvent(QShowEvent* aEvent) override;
    virtual void TranslateForm();
    virtual void AddReport() {}

    // The pieces of a report.
    void AddHeader(const QString& aText);
    void AddEntry(const QString& aText);
    void AddLine(const QString& aText);
    void AddBlock(const QString& aText); // multi-line text in the key-value font
    void AddBreak();

    TSettings* fSettings = nullptr;
    QFont fHdrFont;
    QFont fTxtFont;
    QFont fKeyValueFont;

private:
    void Add(const QString& aText, const QFont& aFont);
    bool fShowing = false;
};
