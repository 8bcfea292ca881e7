/*
 * Operates the graphics dialog and the start-up overlay as a user would and reads the result from
 * their widgets. The dialog is checked for what can be clicked and for whether closing it leaves
 * something to save. The overlay is driven through static calls that work on one shared instance:
 * it exists from Display until Done, and its status text follows the tasks and layers reported to
 * it.
 */
#include "uDlgGraphics.h"
#include "uFrameInitialize.h"

#include <QImage>
#include <QTimer>

#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TDlgGraphics, WhatTheUserCanDo) {
    {
        SCOPED_TRACE("the command line already asks for it: ticked, fixed, only OK, which saves nothing");
        TDlgGraphics dialog(true, false);
        // A child widget counts as visible only once its window is shown, so the visibility checks
        // need this call.
        dialog.show();
        EXPECT_TRUE(dialog.cbAlternativeGraphics->isChecked());
        EXPECT_FALSE(dialog.cbAlternativeGraphics->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isVisible());
        EXPECT_TRUE(dialog.rectCommandLineNotice->isVisible());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        // Accepted tells whether there is a change to save, so it is false here even though the
        // dialog was closed with OK.
        EXPECT_FALSE(dialog.Accepted(QDialog::Accepted));
    }
    {
        SCOPED_TRACE("ticking and unticking again leaves nothing to save");
        TDlgGraphics dialog(false, false);
        dialog.show();
        EXPECT_FALSE(dialog.rectCommandLineNotice->isVisible());
        EXPECT_TRUE(dialog.btnCancel->isVisible());
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        dialog.cbAlternativeGraphics->click();
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.Accepted(QDialog::Accepted));
        // The box was changed, but cancelling still means there is nothing to save.
        EXPECT_FALSE(dialog.Accepted(QDialog::Rejected));
        dialog.cbAlternativeGraphics->click();
        EXPECT_FALSE(dialog.btnOK->isEnabled());
    }
}

TEST(TFrameInitialize, TellsWhatIsStillRunning) {
    QWidget owner;
    owner.resize(400, 300);
    EXPECT_FALSE(TFrameInitialize::UpdateMsg()); // no overlay: nothing happens
    // Reported before an overlay exists; the status is still empty right after Display.
    TFrameInitialize::TaskStarted(TUpdateType::utNews);
    TFrameInitialize::Display(&owner);
    TFrameInitialize* frame = TFrameInitialize::Instance();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->lblStatus->text(), "");
    TFrameInitialize::TaskStarted(TUpdateType::utNtM);
    // The second report of the same type must not make the status name it twice.
    TFrameInitialize::TaskStarted(TUpdateType::utNews);
    TFrameInitialize::TaskStarted(TUpdateType::utTasks); // not one that is shown
    EXPECT_EQ(frame->lblStatus->text(), "Nog bezig met: Nieuwsberichten, Scheepvaart berichten");
    // Restarts the timer with 1 ms. Its timeout arrives only while events are processed, hence the
    // wait that follows.
    frame->timerSlowHint->start(1); // instead of waiting the quarter minute
    EXPECT_TRUE(WaitFor([&] { return frame->lblStatus->text().contains("\n"); }));
    EXPECT_EQ(frame->lblStatus->text(), "Nog bezig met: Nieuwsberichten, Scheepvaart berichten\n"
                                        "Bij een trage internetverbinding kan dit enkele minuten duren.");
    TFrameInitialize::LayerLoaded(3, 12); // layers win, whatever runs
    // The layer count replaces the whole status, the slow-connection line included.
    EXPECT_EQ(frame->lblStatus->text(), "Kaartgegevens laden (3 van 12)");
    EXPECT_TRUE(TFrameInitialize::UpdateMsg());
    EXPECT_EQ(frame->lblBody->text(),
              "De app is nog even bezig met de voorbereidingen. Een momentje graag...");
    // What the user sees: the white overlay over its owner, with the title in it.
    const QImage image = owner.grab().toImage();
    // A grab draws child widgets too, so white this close to the corner shows that the overlay
    // covers its owner from the edge.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    TFrameInitialize::Done();
    EXPECT_EQ(TFrameInitialize::Instance(), nullptr);
}
