/*
 * Holds what the settings frames share: the bold service name, a check box helper and the optional
 * URL and key rows. SetRouteService stores the service and calls the virtual Display, through
 * which each derived frame loads its own widgets. Edits go the other way, from a widget's signal
 * to the service at once, provided CanUpdate agrees; there is no separate save step.
 */
#include "uFrameEngineSettings_custom.h"

#include "uLanguageUtils.h"
#include "uRouteUiSettings.h"
#include "uRoutingService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrameEngineSettings_Custom::TFrameEngineSettings_Custom(QWidget* aOwner) : QFrame(aOwner) {
    fLayout = new QVBoxLayout(this);
    fLayout->setContentsMargins(8, 8, 8, 8);
    lblRSName = new QLabel(this);
    lblRSName->setObjectName(QStringLiteral("lblRSName"));
    QFont font = lblRSName->font();
    font.setBold(true);
    lblRSName->setFont(font);
    fLayout->addWidget(lblRSName);
}

TFrameEngineSettings_Custom::~TFrameEngineSettings_Custom() {
    // Runs before the QFrame destructor deletes the child widgets.
    BeginDestroy();
}

void TFrameEngineSettings_Custom::SetRouteService(TRouteService* aService) {
    // Stored first, because Display reads it. Null leaves the name label as it was.
    fRouteService = aService;
    Display();
}

void TFrameEngineSettings_Custom::Display() {
    if (!fRouteService)
        return;
    TDisplaying displaying(*this);
    QString name = fRouteService->DisplayName();
    // A name may hold several languages in one string; then only the text for the route language
    // is shown.
    if (TLanguageHelper::IsLocalizedString(name))
        name = TLanguageHelper::GetFromString(name, RouteLanguage());
    lblRSName->setText(name);
}

QCheckBox* TFrameEngineSettings_Custom::AddCheckBox(QVBoxLayout* aLayout, const char* aObjectName,
                                                    const char* aDutch) {
    // The parent is the widget the layout is installed on, so the layout must already have one.
    auto* box = new QCheckBox(RouteText(aDutch), aLayout->parentWidget());
    box->setObjectName(QString::fromLatin1(aObjectName));
    aLayout->addWidget(box);
    return box;
}

// Called by the derived frames that want these rows; the base constructor does not make them. The
// helper fills the row, label and edit members through references.
void TFrameEngineSettings_Custom::CreateURLAndKeyRows(QWidget* aParent, QVBoxLayout* aLayout) {
    auto row = [&](QWidget*& aRow, QLabel*& aLabel, QLineEdit*& aEdit, const char* aRowName,
                   const char* aLabelName, const char* aEditName, const char* aCaption, const char* aPrompt) {
        aRow = new QWidget(aParent);
        aRow->setObjectName(QString::fromLatin1(aRowName));
        auto* h = new QHBoxLayout(aRow);
        h->setContentsMargins(0, 0, 0, 0);
        aLabel = new QLabel(RouteText(aCaption), aRow);
        aLabel->setObjectName(QString::fromLatin1(aLabelName));
        aLabel->setMinimumWidth(60);
        aEdit = new QLineEdit(aRow);
        aEdit->setObjectName(QString::fromLatin1(aEditName));
        aEdit->setPlaceholderText(RouteText(aPrompt));
        h->addWidget(aLabel);
        h->addWidget(aEdit, 1);
        aLayout->addWidget(aRow);
    };
    row(layoutURL, lblRSURL, editRSURL, "layoutURL", "lblRSURL", "editRSURL", "URL", "URL van de service");
    row(layoutAPIKey, lblRSAPIKey, editRSAPIKey, "layoutAPIKey", "lblRSAPIKey", "editRSAPIKey", "API key",
        "Key voor deze API");
    editRSAPIKey->setEchoMode(QLineEdit::Password);
    // textEdited fires for the user's typing only, not for setText or clear, so filling the fields
    // in DisplayURLAndKey writes nothing back.
    connect(editRSURL, &QLineEdit::textEdited, this, [this] { editRSURLChangeTracking(); });
    connect(editRSAPIKey, &QLineEdit::textEdited, this, [this] { editRSAPIKeyChangeTracking(); });
}

void TFrameEngineSettings_Custom::DisplayURLAndKey() {
    if (!fRouteService || !editRSURL)
        return;
    editRSURL->setText(fRouteService->URL());
    // The key itself never goes into the widget: the field is empty and its prompt shows the
    // masked stored key, or the design prompt when there is none.
    editRSAPIKey->clear();
    const QString key = fRouteService->APIKey();
    // Remembered for editRSAPIKeyChangeTracking, which falls back on it when the field is emptied.
    fKeyShown = key;
    editRSAPIKey->setPlaceholderText(key.isEmpty() ? RouteText("Key voor deze API") : MaskKey(key));
}

void TFrameEngineSettings_Custom::editRSURLChangeTracking() {
    if (!CanUpdate() || !fRouteService)
        return;
    // Runs at each keystroke, so a half-typed address can be refused; the service then keeps the
    // last one it accepted while the field shows the typed text.
    const QString url = editRSURL->text().trimmed();
    // An address the planner may not use (another scheme, or plain http for a planner whose
    // requests carry a secret) is not stored.
    if (fRouteService->AcceptsURL(url))
        fRouteService->SetURL(url);
}

void TFrameEngineSettings_Custom::editRSAPIKeyChangeTracking() {
    if (!CanUpdate() || !fRouteService)
        return;
    const QString key = editRSAPIKey->text();
    // An empty field means the key that was there at the last display. If that was "abc", typing
    // "x" stores "x" and deleting it again stores "abc".
    fRouteService->SetAPIKey(key.isEmpty() ? fKeyShown : key);
}
