#pragma once

// Property rows: the marker panels show a marker's data as a stack of small rows in a scroll
// box — key/value rows, yes/no rows, rows whose value is a link or HTML, fillers — each
// created by a class function that names it, parents it to the box and fills it from a
// marker field or from given texts.
//
// Values from layer files are shown as plain text; the HTML row shows its value through
// SanitizeHTML; a link opens only through TConnectivityUtils::OpenURL (http, https, mailto).

#include "uMarkerAccess.h"

#include <QFrame>

class QLabel;
class TECShape;
class TECShapeMarker;
class THTMLText;

enum class TPropState { stNone, stTRUE, stFALSE };

// The share of the row that the key column takes.
extern const float Ratio;

class TCustomPropertyViewer : public QFrame {
public:
    explicit TCustomPropertyViewer(QWidget* aOwner, int aDesignHeight = 20);

    QColor KeyColor() const { return fKeyColor; }
    void SetKeyColor(const QColor& aValue);
    virtual void RecalcHeight() {}

    QWidget* layoutLeft = nullptr;
    QFrame* rectLeft = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    QColor fKeyColor;
};

class TPropViewer : public TCustomPropertyViewer {
public:
    explicit TPropViewer(QWidget* aOwner);

    // A row for one marker field, or null (no marker, no value, or no definition of the field).
    static TPropViewer* AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField,
                                const QString& aURLText = QString());
    // A row with the key and the value ("-" for an empty value).
    static TPropViewer* AddText(QWidget* aOwner, const QString& aKey, const QString& aValue);
    // A yes/no row for a field the marker carries (also with an empty value), or null.
    static TPropViewer* AddBoolean(QWidget* aOwner, const TECShape* aMarker, TPOIField aField,
                                   const QString& aValue, bool asText);
    // The display text of a marker field (links as "target|text").
    static QString GetValue(const TECShape* aMarker, TPOIField aField, const QString& aURLText);
    static QString ErrorIndication();

    QString Key() const { return fKey; }
    void SetKey(const QString& aValue);
    QString Value() const { return fValue; }
    void SetValue(const QString& aValue);
    TPropState State() const { return fState; }
    void SetState(TPropState aState);
    bool BoolAsText() const { return fBoolAsText; }
    void SetBoolAsText(bool aValue) { fBoolAsText = aValue; }
    bool IsLink() const { return fIsLink; }
    QString LinkTarget() const { return fLinkTarget; }
    // What a click on a link value does: hands the target to the desktop (checked schemes).
    bool DoHyperClick();

    void RecalcHeight() override;

    QLabel* lblKey = nullptr;
    QWidget* layoutGlyph = nullptr;
    QLabel* imgTRUE = nullptr;
    QLabel* imgFALSE = nullptr;
    QWidget* layoutRight = nullptr;
    QLabel* lblValue = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QString fKey;
    TPropState fState = TPropState::stNone;
    QString fValue;
    bool fBoolAsText = false;
    bool fIsLink = false;
    QString fLinkTarget;
};

class TPropViewerHTML : public TCustomPropertyViewer {
public:
    explicit TPropViewerHTML(QWidget* aOwner);

    // Creates the row (also for a null marker) and fills it when the field has a definition.
    static TPropViewerHTML* AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField);

    void SetKey(const QString& aValue);
    void SetValue(const QString& aValue);
    void RecalcHeight() override;

    QLabel* lblKey = nullptr;
    THTMLText* lblValue = nullptr;

private:
    QString fKey, fValue;
};

class TpropFiller : public TCustomPropertyViewer {
public:
    explicit TpropFiller(QWidget* aOwner);
    // With aFill the filler takes the rest of the height of the box; else it is a spacer.
    static TpropFiller* Add(QWidget* aOwner, bool aFill);
    bool Fills() const { return fFills; }

private:
    bool fFills = false;
};

// The height the text needs laid out with word wrap at aWidth, plus the control's top and
// bottom margins; NewLabelHeight uses the label's own width and word-wrap setting.
int NewTextHeight(const QLabel* aText, int aWidth);
int NewLabelHeight(const QLabel* aLabel);

// Adds a row to the owner's box layout (stretching when aFill) or just parents it.
void PlacePropRow(QWidget* aOwner, QWidget* aRow, bool aFill);

// Shared by the creation functions: null for a null owner; else the row is parented to the
// owner, added to its box layout and named aPrefix + the number of rows of its class there.
template <typename T> T* CreatePropRow(QWidget* aOwner, const QString& aPrefix) {
    if (!aOwner)
        return nullptr;
    auto* row = new T(aOwner);
    PlacePropRow(aOwner, row, false);
    int count = 0;
    for (QObject* child : aOwner->children())
        count += dynamic_cast<T*>(child) ? 1 : 0;
    row->setObjectName(aPrefix + QString::number(count));
    return row;
}

TPropViewer* CreatePropViewer(QWidget* aOwner);
TPropViewerHTML* CreatePropViewerHTML(QWidget* aOwner);
TpropFiller* CreatePropFiller(QWidget* aOwner);
