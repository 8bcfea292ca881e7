#pragma once

// The terminal: a floating window that looks like a text console, light green on black. Typed
// commands print their output here (session file, network test, area listings, area
// downloads with their progress) and the chart view its map and tile diagnostics. One
// instance for the run; its text stays until the window is freed. Main thread only.

#include "uFrameFloatCustom.h"

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TFrameFloat_Terminal : public TFrameFloatCustom {
public:
    TFrameFloat_Terminal(QWidget* aOwner, const QString& aName, const QString& aIniFilename);

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;

    // Each adds its line(s) at the end and scrolls there; they return the terminal so calls
    // can be chained.
    TFrameFloat_Terminal& Print(const QString& aMessage);
    // The text, then a line of "-" as long as the text.
    TFrameFloat_Terminal& PrintHdr(const QString& aText);
    TFrameFloat_Terminal& PrintCRLF();

    void ProgressStart();
    // "message: 25%" on the bar; does not show a hidden bar.
    void Progress(const QString& aMessage, std::int64_t aMax, std::int64_t aValue);
    void ProgressEnd();

    QPlainTextEdit* memoTerminal = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lblPercentage = nullptr;

private:
    void ScrollToEnd();
};

// The share of aValue in aMax as a whole-range percentage: 0 when either is below 1, 100 from
// aValue = aMax on.
double TerminalPercentage(std::int64_t aMax, std::int64_t aValue);
