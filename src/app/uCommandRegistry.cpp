#include "uCommandRegistry.h"

namespace {

char16_t UpperAZ(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsControlOrSpace(QChar c) {
    return c.unicode() <= 32;
}

} // namespace

QString UpperCaseAZ(const QString& aText) {
    QString result = aText;
    for (QChar& c : result)
        c = QChar(UpperAZ(c.unicode()));
    return result;
}

bool SameTextAZ(const QString& aA, const QString& aB) {
    if (aA.size() != aB.size())
        return false;
    for (qsizetype i = 0; i < aA.size(); ++i)
        if (UpperAZ(aA[i].unicode()) != UpperAZ(aB[i].unicode()))
            return false;
    return true;
}

QString TrimLeftControl(const QString& aText) {
    qsizetype start = 0;
    while (start < aText.size() && IsControlOrSpace(aText[start]))
        ++start;
    return aText.mid(start);
}

QString TrimControl(const QString& aText) {
    qsizetype end = aText.size();
    while (end > 0 && IsControlOrSpace(aText[end - 1]))
        --end;
    return TrimLeftControl(aText.left(end));
}

void TCommandRegistry::AddDefinition(const TCommandDefinition& aDefinition) {
    fDefinitions.push_back(aDefinition);
}

void TCommandRegistry::RegisterCommand(std::int32_t aCommandID, const QString& aName,
                                       const QString& aCategory, const QString& aDescription,
                                       TCommandVisibility aVisibility) {
    AddDefinition({aCommandID, UpperCaseAZ(aName), aName, aCategory, aDescription, aVisibility, true});
}

void TCommandRegistry::RegisterHelp(std::int32_t aCommandID, const QString& aSyntax, const QString& aCategory,
                                    const QString& aDescription, TCommandVisibility aVisibility) {
    AddDefinition({aCommandID, QString(), aSyntax, aCategory, aDescription, aVisibility, false});
}

qsizetype TCommandRegistry::FirstWhitespace(const QString& aValue) {
    for (qsizetype i = 0; i < aValue.size(); ++i)
        if (aValue[i] == u' ' || aValue[i] == u'\t')
            return i + 1;
    return 0;
}

bool TCommandRegistry::TryResolve(const QString& aInput, TCommandInvocation& aInvocation) const {
    aInvocation = TCommandInvocation();
    const QString line = TrimControl(aInput);

    QString word = line;
    QString rest;
    if (const qsizetype gap = FirstWhitespace(line); gap > 0) {
        word = line.left(gap - 1);
        rest = TrimLeftControl(line.mid(gap));
    }
    if (word.isEmpty())
        return false;

    const TCommandDefinition* match = nullptr;
    for (const TCommandDefinition& definition : fDefinitions)
        if (definition.IsCommand && SameTextAZ(definition.Name, word)) {
            match = &definition;
            break;
        }
    if (!match)
        return false;

    aInvocation.CommandID = match->CommandID;
    if (rest.startsWith(u'"')) {
        const qsizetype closing = rest.indexOf(u'"', 1);
        if (closing < 0) {
            aInvocation.Argument = rest;
        } else {
            aInvocation.Argument = rest.left(closing + 1);
            aInvocation.Value = TrimLeftControl(rest.mid(closing + 1));
        }
    } else if (const qsizetype gap = FirstWhitespace(rest); gap > 0) {
        aInvocation.Argument = rest.left(gap - 1);
        aInvocation.Value = TrimLeftControl(rest.mid(gap));
    } else {
        aInvocation.Argument = rest;
    }
    return true;
}
