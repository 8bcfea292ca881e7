/*
 * Builds the start-up window as a white panel that fills a frameless widget, and publishes it
 * through the FormSplash pointer. The constructor sets that pointer last and the destructor clears
 * it, so a null pointer tells other code that there is no splash. CloseForm leads to the
 * destructor through the delete-on-close attribute.
 */
#include "uFormSplash.h"

#include "uDM_Language.h"
#include "uPalette.h"
#include "uVersionInfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFormSplash* FormSplash = nullptr;

TFormSplash::TFormSplash() {
    setObjectName(QStringLiteral("FormSplash"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::SplashScreen);
    // Closing deletes the object, so it has to be created with new and not be used after
    // CloseForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(500, 300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rectBkGnd = new QWidget(this);
    rectBkGnd->setObjectName(QStringLiteral("rectBkGnd"));
    rectBkGnd->setAutoFillBackground(true);
    QPalette palette = rectBkGnd->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, TPalette::SplashText);
    rectBkGnd->setPalette(palette);
    outer->addWidget(rectBkGnd);

    auto* layout = new QVBoxLayout(rectBkGnd);
    layout->setContentsMargins(32, 32, 32, 24);
    lblProduct = new QLabel(QStringLiteral("Quillmere"), rectBkGnd);
    QFont productFont = lblProduct->font();
    productFont.setPixelSize(44);
    productFont.setBold(true);
    lblProduct->setFont(productFont);
    lblProduct->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(GetVersion(), rectBkGnd);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    aniIndicator = new QProgressBar(rectBkGnd);
    aniIndicator->setRange(0, 0); // busy
    aniIndicator->setTextVisible(false);
    aniIndicator->setFixedHeight(6);
    lblSubtitle = new QLabel(InlineText(QStringLiteral("Klaarmaken om de trossen los te gooien")), rectBkGnd);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addStretch(1);
    layout->addWidget(aniIndicator);
    layout->addWidget(lblSubtitle);

    // Without a primary screen the position is left to the window system. On an available area of
    // 1920 × 1040 at the origin the centres are (959, 519) and (249, 149), which puts the window
    // at (710, 370).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    FormSplash = this;
}

TFormSplash::~TFormSplash() {
    // A splash made later has taken the pointer over; freeing the earlier one must not clear it.
    if (FormSplash == this)
        FormSplash = nullptr;
}
