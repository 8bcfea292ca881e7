#pragma once

// A group title bar in a stack of property rows, with the group's icons and, when it has a
// row to expand (the small map), a button that shows and hides that row.

#include <QFrame>

class QLabel;
class QToolButton;
class TPropViewerMap;

class TPropGroupHeader : public QFrame {
public:
    explicit TPropGroupHeader(QWidget* aOwner);

    static TPropGroupHeader* AddText(QWidget* aOwner, const QString& aTitle);

    QString Title() const { return fTitle; }
    void SetTitle(const QString& aValue);
    QString IconStr() const { return fIconStr; }
    void SetIconStr(const QString& aValue);
    void SetExpansion(TPropViewerMap* aViewer);
    bool Expanded() const { return fExpanded; }
    void SetExpanded(bool aValue);

    QFrame* rectBackground = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblIcons = nullptr;
    QToolButton* btnExpand = nullptr;

private:
    void ShowExpansion();

    QString fTitle;
    QString fIconStr;
    TPropViewerMap* fExpansion = nullptr;
    bool fExpanded = false;
};

TPropGroupHeader* CreatePropGroupHeader(QWidget* aOwner);
