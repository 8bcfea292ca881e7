/*
 * Writes the shell's commands in the order given and starts a header whenever the category
 * changes, so commands of one category must be adjacent to share one.
 */
#include "uDlgInfoCommands.h"

#include "uDM_Language.h"
#include "uGlobalParams.h"

#include <QLabel>

#include <algorithm>

QString CommandReportLine(const QString& aSyntax, const QString& aDescription) {
    // A syntax of 10 characters gets 28 spaces; one of 45 gives -7, which the minimum raises to 2.
    const qsizetype spaces = std::max<qsizetype>(2, TDlgInfoCommands::cSyntaxColumn - aSyntax.size());
    return aSyntax + QString(spaces, u' ') + aDescription;
}

TDlgInfoCommands::TDlgInfoCommands(QWidget* aOwner) : TDlgInfoCustom(aOwner, 856, 492) {
    TranslateForm();
}

void TDlgInfoCommands::TranslateForm() {
    TDlgInfoCustom::TranslateForm();
    lblTitle->setText(InlineText(QStringLiteral("Beschikbare commando's")));
}

void TDlgInfoCommands::AddReport() {
    if (!DlgInfoShell().CommandDefinitions)
        return;
    QString category;
    bool first = true;
    for (const TInfoCommand& command : DlgInfoShell().CommandDefinitions()) {
        // Skipped before the category test, so a category without listed commands gets no header.
        if (command.Description.isEmpty() || (command.ExpertOnly && !paramExpertModus))
            continue;
        if (command.Category.compare(category, Qt::CaseInsensitive) != 0) {
            if (!first)
                AddBreak();
            first = false;
            category = command.Category;
            AddHeader(InlineText(category));
        }
        AddLine(CommandReportLine(command.Syntax, InlineText(command.Description)));
    }
}
