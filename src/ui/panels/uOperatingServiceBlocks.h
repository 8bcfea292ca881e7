#pragma once

// The blocks of the operating-times viewer: one rounded block per period of the schedule
// (title, remark and a grid of rules with day, time and note columns), the general note and
// the source line. Every block lays out its children itself, top to bottom, from its own
// width; a block whose height changes tells its owner through OnHeightChanged, which then
// re-stacks the column.
//
// Texts from the schedule are shown as plain text, except the general note and the source
// line, which are HTML: the note keeps only the links its producer wrapped around web
// addresses (OperatingNoteHTML), the source line escapes the name and links only http, https
// and mailto addresses.

#include "uJSONUtils.h"
#include "uObject.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class THTMLText;

using TNotifyEvent = std::function<void(TObject* aSender)>;

// Raised by the blocks for a schedule that lacks a required key or holds a value of the
// wrong kind; the viewer logs it and clears the whole schedule.
class EJSONException : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// The texts the viewer writes itself; one instance is shared by all blocks of a viewer.
class TTranslatableStrings : public TObject {
public:
    QString Header_Day() const { return fHeader_Day; }
    void SetHeader_Day(const QString& aValue) { fHeader_Day = aValue; }
    QString Header_Time() const { return fHeader_Time; }
    void SetHeader_Time(const QString& aValue) { fHeader_Time = aValue; }
    QString Header_Note() const { return fHeader_Note; }
    void SetHeader_Note(const QString& aValue) { fHeader_Note = aValue; }
    // "%s" stands for the source name (a link when the source has an address).
    QString SourceMask() const { return fSource; }
    void SetSourceMask(const QString& aValue) { fSource = aValue; }
    // The first "%s" is the source name, the second the date of the last change.
    QString SourceModifiedMask() const { return fSourceModified; }
    void SetSourceModifiedMask(const QString& aValue) { fSourceModified = aValue; }

private:
    QString fSource = QStringLiteral("Source: %s");
    QString fHeader_Day = QStringLiteral("Day");
    QString fHeader_Note = QStringLiteral("Notes");
    QString fHeader_Time = QStringLiteral("Time");
    QString fSourceModified = QStringLiteral("Source: %s. Last modified: %s");
};

// The note of a schedule as safe HTML: the producer escapes the text and wraps web addresses
// in anchors, so only entity references and anchors to http, https or mailto addresses pass
// as markup; every other "<", ">" or "&" is escaped and line breaks become "<br>".
QString OperatingNoteHTML(const QString& aNote);

// A rectangle with rounded corners, an optional fill and an optional (dotted) stroke; the
// margins are the space its owner keeps around it when stacking it.
class TRoundedRect : public QWidget, public TObject {
public:
    explicit TRoundedRect(QWidget* aParent);

    void SetFill(const QColor& aColor);
    QColor Fill() const { return fFill; }
    void SetStroke(const QColor& aColor, bool aDotted);
    void SetStrokeVisible(bool aValue);
    bool StrokeVisible() const { return fStrokeVisible; }
    void SetCornerRadius(int aValue) { fRadius = aValue; }
    QMargins Margins() const { return fMargins; }
    void SetMargins(const QMargins& aValue) { fMargins = aValue; }
    // The height with the margins, 0 while hidden.
    int HeightWithMargins() const;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QColor fFill;
    QColor fStroke;
    bool fStrokeDotted = false;
    bool fStrokeVisible = false;
    int fRadius = 0;
    QMargins fMargins;
};

class TRule_Cell : public TRoundedRect {
public:
    explicit TRule_Cell(QWidget* aOwner);

    // The cell becomes as high as its text needs at its width; an empty cell has height 0.
    void RecalcHeight();
    void SetShowBorders(bool aValue);
    bool ShowBorders() const { return fShowBorders; }
    void SetText(const QString& aValue);
    QString Text() const;
    QLabel* Label() const { return fLabel; }

private:
    QLabel* fLabel = nullptr;
    bool fShowBorders = false;
};

class TRule_Row : public QWidget, public TObject {
public:
    explicit TRule_Row(QWidget* aOwner);

    void Populate(const QString& aDay, const QString& aTime, const QString& aNote);
    // Places the three cells across the row's width and takes the height of the highest.
    virtual void ResizeContent();
    void SetShowBorders(bool aValue);
    bool ShowBorders() const { return fShowBorders; }

    TRule_Cell* col_Day = nullptr;
    TRule_Cell* col_Time = nullptr;
    TRule_Cell* col_Note = nullptr;
    TNotifyEvent OnHeightChanged;

private:
    bool fShowBorders = false;
};

// The column headings of a grid, with a thin line under them.
class TRules_Header : public TRule_Row {
public:
    explicit TRules_Header(QWidget* aOwner);
    void ResizeContent() override;

private:
    QFrame* fLine = nullptr;
};

class TRules_Grid : public TRoundedRect {
public:
    explicit TRules_Grid(QWidget* aOwner);

    // The header row and one row per rule; raises EJSONException for a rule that is no object.
    void SetRules(const TJSONValue& aArray);
    // Lays out every visible row at the grid's width and takes the sum of their heights.
    void ResizeGrid();
    void SetShowBorders(bool aValue);
    bool ShowBorders() const { return fShowBorders; }
    void SetShowHeaders(bool aValue);
    bool ShowHeaders() const;
    void SetTranslatableStrings(TTranslatableStrings* aValue) { fTranslatableStrings = aValue; }
    void Translate();

    TRules_Header* Header() const { return fHeader; }
    const std::vector<TRule_Row*>& Rows() const { return fRows; }
    TNotifyEvent OnHeightChanged;

private:
    void DoHeightChanged(TObject* aSender);
    // Puts the visible rows under each other; returns the sum of their heights.
    int StackRows();

    TRules_Header* fHeader = nullptr;
    std::vector<TRule_Row*> fRows;
    TTranslatableStrings* fTranslatableStrings = nullptr;
    bool fShowBorders = false;
};

class TPeriodBlock : public TRoundedRect {
public:
    explicit TPeriodBlock(QWidget* aOwner);

    // Fills the block from one period object; raises EJSONException when "date" or "rules"
    // is missing or of the wrong kind.
    void SetPeriod(const TJSONValue& aObject);
    void ShowAsCurrent();
    void SetCurrentColor(const QColor& aColor);
    QColor CurrentColor() const { return fCurrentColor; }
    void ResizeBlock();
    void SetShowBorders(bool aValue) { fGrid->SetShowBorders(aValue); }
    bool ShowBorders() const { return fGrid->ShowBorders(); }
    void SetShowHeaders(bool aValue) { fGrid->SetShowHeaders(aValue); }
    bool ShowHeaders() const { return fGrid->ShowHeaders(); }
    void SetTranslatableStrings(TTranslatableStrings* aValue) { fTranslatableStrings = aValue; }
    bool IsCurrent() const { return fIsCurrent; }
    void Translate() { fGrid->Translate(); }

    QString PeriodDate() const { return fPeriodDate; }
    QString Note() const { return fNote; }
    QLabel* PeriodLabel() const { return fPeriodLabel; }
    QLabel* NoteLabel() const { return fNoteLabel; }
    TRules_Grid* Grid() const { return fGrid; }
    TNotifyEvent OnHeightChanged;

private:
    void DoHeightChanged(TObject* aSender);
    // Places the labels and the grid at the block's width; returns the height they need.
    int LayoutChildren();

    bool fResizing = false;
    QString fPeriodDate;
    QString fNote;
    TRules_Grid* fGrid = nullptr;
    QLabel* fPeriodLabel = nullptr;
    QLabel* fNoteLabel = nullptr;
    TTranslatableStrings* fTranslatableStrings = nullptr;
    QColor fCurrentColor;
    bool fIsCurrent = false;
};

class TNoteBlock : public TRoundedRect {
public:
    explicit TNoteBlock(QWidget* aOwner);

    void SetText(const QString& aValue);
    QString Text() const { return fTextValue; }
    virtual void Translate();
    void ResizeBlock();
    void SetTranslatableStrings(TTranslatableStrings* aValue) { fTranslatableStrings = aValue; }
    THTMLText* HTMLLabel() const { return fPeriodLabel; }
    TNotifyEvent OnHeightChanged;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    // The label's height at the block's width, with its margins.
    int LabelHeight() const;

    THTMLText* fPeriodLabel = nullptr;
    QString fTextValue;
    TTranslatableStrings* fTranslatableStrings = nullptr;
};

class TSourceBlock : public TNoteBlock {
public:
    explicit TSourceBlock(QWidget* aOwner);

    void SetModifiedText(const QString& aValue);
    void SetURL(const QString& aValue);
    void Translate() override;

private:
    QString fModifiedText;
    QString fURL;
};
