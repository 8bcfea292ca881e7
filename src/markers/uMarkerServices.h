#pragma once

// The three keyed text stores a marker layer can carry in its header: short translatable
// tokens ("[JANUARY]"), multi-language translations keyed by a marker's translation key, and
// operating-times schedules (JSON) keyed by a schedule key.
//
// Text form of a store: "[NAME]" and then one "KEY=value" line per entry, every line ending
// in CR LF. In values the characters ";", "=", "|", CR and LF are written as "#59#", "#61#",
// "#124#", "#13#" and "#10#"; a "#" before a digit is written as "#35#", so every value comes back as it was
// stored. Entries keep the order in which they were first stored.

#include "uLanguageUtils.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class TService {
public:
    explicit TService(const QString& aName) : fName(aName) {}
    virtual ~TService() = default;

    const QString& Name() const { return fName; }

    // Adds the entries of a text form; lines without "=" (the section line among them) are
    // skipped and a later line of the same key replaces the earlier value.
    void FromText(const QString& aText);
    QString ToText() const;

    bool HasKey(const QString& aKey) const { return fStorage.contains(aKey); }
    QString GetValue(const QString& aKey) const { return fStorage.value(aKey); }
    void RemoveKey(const QString& aKey);
    // Stores under the key in upper case; nothing when key or value is empty.
    void SetValue(const QString& aKey, const QString& aValue);
    int Count() const { return static_cast<int>(fOrder.size()); }
    const QStringList& Keys() const { return fOrder; }

    void BeginStore() {}
    void EndStore() { fStorage.squeeze(); }

    static QString EncodeValue(const QString& aValue);
    static QString DecodeValue(const QString& aValue);

private:
    void Store(const QString& aKey, const QString& aValue);
    QString fName;
    QHash<QString, QString> fStorage;
    QStringList fOrder;
};

class TTokenService : public TService {
public:
    TTokenService() : TService(QStringLiteral("TOKENS")) {}
    bool HasToken(const QString& aKey) const { return HasKey(aKey); }
    QString GetToken(const QString& aKey, TLanguage aLanguage) const;
    void SetToken(const QString& aKey, const QString& aValue) { SetValue(aKey, aValue); }
    // Every "[KEY]" of a stored token, letter case ignored, becomes its text in the language.
    QString Translate(const QString& aText, TLanguage aLanguage) const;
};

class TTranslationService : public TService {
public:
    TTranslationService() : TService(QStringLiteral("TRANSLATIONS")) {}
    bool HasTranslation(const QString& aKey) const { return HasKey(aKey); }
    QString GetTranslation(const QString& aKey, TLanguage aLanguage) const;
    void SetTranslation(const QString& aKey, const QString& aValue) { SetValue(aKey, aValue); }
    // The text in the language of the first entry that holds aText as one whole language
    // part (or as its whole value); aText itself when none does. A text that is only part of
    // a stored text is not translated.
    QString Translate(const QString& aText, TLanguage aLanguage) const;
};

class TOperatingService : public TService {
public:
    TOperatingService() : TService(QStringLiteral("SCHEDULES")) {}
    bool HasSchedule(const QString& aKey) const { return HasKey(aKey); }
    void SetSchedule(const QString& aKey, const QString& aJSON) { SetValue(aKey, aJSON); }
    QString GetScheduleAsJSON(const QString& aKey) const { return GetValue(aKey); }
    // The schedule as HTML for the info panels and as translated JSON for the operating-times
    // viewer, the period in force today marked. Services may be null: texts stay as stored.
    QString GetScheduleAsHTML(const QString& aKey, TLanguage aLanguage, const TTokenService* aTokens,
                              const TTranslationService* aTranslations) const;
    QString GetScheduleAsTranslatedJSON(const QString& aKey, TLanguage aLanguage,
                                        const TTokenService* aTokens,
                                        const TTranslationService* aTranslations) const;
};
