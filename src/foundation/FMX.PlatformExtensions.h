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
    virtual void GetSystemFonts(QStringList& FontList) = 0;
    virtual void GetRunningAplications(QStringList& Applist) = 0;
    // Measures Text in aFont; for an empty text only TextRect is set (empty).
    virtual void GetTextMetrics(const QString& Text, const QFont& aFont, QRectF& TextRect, float& Ascent,
                                float& Descent, float& CapHeight, float& XHeight) = 0;
    virtual bool ShellOpen(const QString& Url) = 0;
};

class TPlatformExtensionsLinux : public TPlatformExtensions {
public:
    // Families of the font database (needs the GUI application), each once.
    void GetSystemFonts(QStringList& FontList) override;
    // The executable name of every process that can be seen, by process number.
    void GetRunningAplications(QStringList& Applist) override;
    void GetTextMetrics(const QString& Text, const QFont& aFont, QRectF& TextRect, float& Ascent,
                        float& Descent, float& CapHeight, float& XHeight) override;
    bool ShellOpen(const QString& Url) override;
};

extern const std::unique_ptr<TPlatformExtensions> PlatformExtensions;
