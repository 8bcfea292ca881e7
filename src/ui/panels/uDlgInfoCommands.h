#pragma once

// The commands dialog ("Beschikbare commando's"): the typed commands by category with their
// syntax and description, the descriptions in one column of the monospaced font.

#include "uDlgInfoCustom.h"

class TDlgInfoCommands : public TDlgInfoCustom {
public:
    static constexpr int cSyntaxColumn = 38;

    explicit TDlgInfoCommands(QWidget* aOwner = nullptr);

protected:
    void TranslateForm() override;
    void AddReport() override;
};

// The syntax padded with spaces to the description column, at least two spaces after a long
// syntax, then the description.
QString CommandReportLine(const QString& aSyntax, const QString& aDescription);
