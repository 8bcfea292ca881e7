#pragma once

// The list rows of the route sync dialogs: a route with the icons of its planned action and
// its outcome, and an outcome row of the result list.

#include <QColor>
#include <QString>
#include <QWidget>

#include <map>

class QLabel;
class TSyncAction;

// The icon names of a sync row, as its style addresses them.
inline const QString cIconInProgress = QStringLiteral("iconInProgress.Visible");
inline const QString cIconUpload = QStringLiteral("iconUpload.Visible");
inline const QString cIconDownload = QStringLiteral("iconDownload.Visible");
inline const QString cIconUpdate = QStringLiteral("iconUpdate.Visible");
inline const QString cIconNoUpdate = QStringLiteral("iconNoUpdate.Visible");
inline const QString cIconOK = QStringLiteral("iconOK.Visible");
inline const QString cIconFailed = QStringLiteral("iconFailed.Visible");

// The colour each icon is drawn in.
QColor SyncIconColor(const QString& aIcon);

// One route of the sync dialog ("pro_listboxitem_syncitem").
class TSyncItemView : public QWidget {
public:
    static constexpr int cHeight = 30;
    static constexpr int cIconSize = 16;

    TSyncItemView(const QString& aText, QWidget* aParent);

    void SetIconVisible(const QString& aIcon, bool aVisible);
    bool IconVisible(const QString& aIcon) const;
    QLabel* Icon(const QString& aIcon) const;
    QString Text() const;
    // The icons of aAction's state; a failed action's error becomes the row's hint.
    void SetItemStyle(const TSyncAction* aAction);

private:
    void ApplyItemStyle(const TSyncAction* aAction);

    QLabel* fText;
    std::map<QString, QLabel*> fIcons;
};

// One outcome of the result dialog: "pro_listboxitem_syncresult_unselected" (height 50) or,
// failed, "pro_listboxitem_syncresult_error_unselected" (height 75) with its error text.
class TSyncResultItemView : public QWidget {
public:
    static constexpr int cHeight = 50;
    static constexpr int cErrorHeight = 75;
    static inline const QColor cErrorColor{0xFD, 0xEC, 0xEC};

    TSyncResultItemView(const QString& aText, const QString& aDetail, const QString& aErrorMessage,
                        bool aFailed, QWidget* aParent);

    QString Text() const;
    QString Detail() const;
    // "errormessage.text"; empty for a done action.
    QString ErrorMessage() const;
    bool Failed() const { return fFailed; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QLabel* fText;
    QLabel* fDetail;
    QLabel* fErrorMessage = nullptr;
    bool fFailed;
};
