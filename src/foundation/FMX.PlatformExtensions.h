#pragma once

// A small service of platform facts: font families, running programs, text metrics and
// opening an address.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class TPlatformExtensions {
public:
    virtual ~TPlatformExtensions() = default;
    virtual void GetSystemFonts(QStringList& aFontList) = 0;
    virtual void GetRunningAplications(QStringList& aApplist) = 0;
    // Measures aText in aFont; for an empty text only aTextRect is set (empty).
    virtual void GetTextMetrics(const QString& aText, const QFont& aFont, QRectF& aTextRect, float& aAscent,
                                float& aDescent, float& aCapHeight, float& aXHeight) = 0;
    virtual bool ShellOpen(const QString& aUrl) = 0;
};

class TPlatformExtensionsLinux : public TPlatformExtensions {
public:
    // Families of the font database (needs the GUI application), each once.
    void GetSystemFonts(QStringList& aFontList) override;
    // The executable name of every process that can be seen, by process number.
    void GetRunningAplications(QStringList& aApplist) override;
    void GetTextMetrics(const QString& aText, const QFont& aFont, QRectF& aTextRect, float& aAscent,
                        float& aDescent, float& aCapHeight, float& aXHeight) override;
    bool ShellOpen(const QString& aUrl) override;
};

extern const std::unique_ptr<TPlatformExtensions> PlatformExtensions;
