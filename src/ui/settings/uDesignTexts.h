#pragma once

// The Dutch captions a page or dialog was made with, kept in one table so that a change of
// language puts each control's translation in place again.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class TDesignTexts {
public:
    // Sets the translated caption (a label's or button's text, an edit's prompt, a form row's
    // label) and remembers it; returns the text.
    QString Set(QWidget* aControl, const QString& aDutch);
    // Puts every remembered caption in the current language again.
    void Apply() const;

private:
    struct TEntry {
        QPointer<QWidget> Control;
        QString Dutch;
    };
    static void Put(QWidget* aControl, const QString& aText);
    std::vector<TEntry> fEntries;
};
