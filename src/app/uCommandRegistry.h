#pragma once

// The registry of the typed-command language (lines that start with "/"). It holds, in one
// list and in registration order, the command words the resolver may match and the help
// lines the help dialog lists. It knows nothing of what a command does. Entries are only ever
// appended, so the registration order is both the matching order and the listing order.
// Main thread only.

#include <QString>

#include <cstdint>
#include <vector>

enum class TCommandVisibility : std::uint8_t { cvNormal, cvExpert };

struct TCommandDefinition {
    std::int32_t CommandID = 0;
    QString Name;   // the command word upper-cased (a-z only); empty for a help line
    QString Syntax; // the word as registered; a help line adds its argument pattern
    QString Category;
    QString Description;
    TCommandVisibility Visibility = TCommandVisibility::cvNormal;
    bool IsCommand = false;
};

struct TCommandInvocation {
    std::int32_t CommandID = 0; // 0 when nothing matched
    QString Argument;           // first token after the word, or a quoted run with its quotes
    QString Value;              // the rest, leading white space removed, inner spaces kept
};

class TCommandRegistry {
public:
    void AddDefinition(const TCommandDefinition& aDefinition);
    // A copy: later registrations do not show in it.
    std::vector<TCommandDefinition> GetDefinitions() const { return fDefinitions; }

    void RegisterCommand(std::int32_t aCommandID, const QString& aName, const QString& aCategory,
                         const QString& aDescription, TCommandVisibility aVisibility);
    void RegisterHelp(std::int32_t aCommandID, const QString& aSyntax, const QString& aCategory,
                      const QString& aDescription, TCommandVisibility aVisibility);

    // Splits a typed line into command word, argument and value and finds the first command
    // entry with that word (letters a-z compared without case). Neither the argument nor the
    // value is upper-cased or unquoted. False, with a cleared invocation, when nothing matched.
    bool TryResolve(const QString& aInput, TCommandInvocation& aInvocation) const;

    // The 1-based position of the first space or tab, 0 when there is none.
    static qsizetype FirstWhitespace(const QString& aValue);

private:
    std::vector<TCommandDefinition> fDefinitions;
};

// Upper-cases the letters a-z only, so that no locale changes a command's spelling.
QString UpperCaseAZ(const QString& aText);
// Equal when the texts differ only in the case of the letters a-z.
bool SameTextAZ(const QString& aA, const QString& aB);
// Removes every character of code 32 or less at the start, at the end, or at both ends.
QString TrimLeftControl(const QString& aText);
QString TrimControl(const QString& aText);
