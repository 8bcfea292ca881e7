#pragma once

// The main window's dispatcher of typed commands: one resolved line (command, argument,
// value) is carried out here. Answers go to a notification (Dutch, through the lexicon), to
// the map frame's terminal (English) or to the clipboard. The argument is upper-cased once
// and compared with the sub-argument words; switch values are upper-cased, other values are
// used as typed. Commands whose target the program does not have yet are accepted words that
// do nothing. Main thread only.

#include "uCommandEngine.h"
#include "uInstrumentStrip.h"

#include <QString>

#include <memory>
#include <vector>

class TFormMain;
class TIterativeLanguages;
class TFrameFloat_Terminal;
class TFormMainDiagnostics;
class TFormMainAreas;
struct TNetworkTestResult;

class TFormMainCommands {
public:
    explicit TFormMainCommands(TFormMain& aOwner);
    ~TFormMainCommands();

    void ExecCommand(TCommand aCmd, const QString& aArgument, const QString& aValue);

    // The user's instrument set put aside while "/INSTRUMENTS ALL" shows every instrument.
    TInstruments TempInstruments() const { return fTempInstruments; }
    bool FormatDouble() const { return fFormatDouble; }
    TIterativeLanguages& IterativeLanguages();

    // The help dialog and the information dialog.
    void ShowHelp();
    void ShowInfo();

    static QString YesNo(bool aValue) { return aValue ? QStringLiteral("YES") : QStringLiteral("NO"); }

private:
    TFrameFloat_Terminal* Terminal();
    void Inform(const QString& aDutch);
    void Warn(const QString& aDutch);
    void Error(const QString& aDutch);

    void CmdLog(const QString& aArg);
    void CmdMap(const QString& aArg, const QString& aValue);
    void CmdGPS(const QString& aArg, const QString& aValue);
    void CmdExpert(const QString& aArg);
    void CmdKey(TCommand aCmd, const QString& aArgument);
    void CmdEnable(const QString& aArg);
    void CmdLayers(const QString& aArg);
    void CmdFormat(const QString& aArg);
    void CmdNMEA(const QString& aArg, const QString& aValue);
    void PrintFilter(const QString& aSub);
    void SetFilter(const QString& aValue);
    void CmdShip(const QString& aArg, const QString& aValue);
    void CmdInstruments(const QString& aArg);
    void CmdLang(const QString& aArg);
    void CmdGraphics();
    void CmdFaultdesk();
    void CmdNetwork(const QString& aArg);
    // "/NETWORK TEST": the checker's view of the network, then every service probed; the
    // results reach the terminal when the test has ended.
    void NetworkTest();
    void CmdGoto(const QString& aArg);
    void CmdUpdateReset(TCommand aCmd, const QString& aArg, const QString& aValue);
    void CmdNautiloft(const QString& aArg, const QString& aValue);
    TFormMainDiagnostics& Diagnostics();
    TFormMainAreas& Areas();

    TFormMain& fOwner;
    TInstruments fTempInstruments;
    bool fFormatDouble = false;
    std::unique_ptr<TIterativeLanguages> fIterativeLanguages;
    std::unique_ptr<TFormMainDiagnostics> fDiagnostics;
    std::unique_ptr<TFormMainAreas> fAreas;
};

// The network test's answer, one block per service and the count of reachable ones.
void PrintNetworkTestResults(TFrameFloat_Terminal& aTerminal,
                             const std::vector<TNetworkTestResult>& aResults);

// Gives the report dialogs what only the shell knows: the version block and the typed
// commands of the registry.
void InstallCommandsDlgInfoShell();
