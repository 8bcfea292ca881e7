#pragma once

// The splash shown while the main window is built: a borderless 500 × 300 window in the middle
// of the screen with the product name, the version and a busy bar. Closing frees it.

#include <QWidget>

class QLabel;
class QProgressBar;

class TFormSplash : public QWidget {
public:
    TFormSplash();
    ~TFormSplash() override;
    void CloseForm() { close(); }

    QWidget* rectBkGnd = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QProgressBar* aniIndicator = nullptr;
    QLabel* lblSubtitle = nullptr;
};

// The splash while it exists (cleared when it is freed).
extern TFormSplash* FormSplash;
