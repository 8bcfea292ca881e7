#include "uDlgGraphics.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TDlgGraphics, WhatTheUserCanDo) {
    {
        SCOPED_TRACE("the command line already asks for it: ticked, fixed, only OK, which saves nothing");
        TDlgGraphics dialog(true, false);
        dialog.show();
        EXPECT_TRUE(dialog.cbAlternativeGraphics->isChecked());
        EXPECT_FALSE(dialog.cbAlternativeGraphics->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isVisible());
        EXPECT_TRUE(dialog.rectCommandLineNotice->isVisible());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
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
        EXPECT_FALSE(dialog.Accepted(QDialog::Rejected));
        dialog.cbAlternativeGraphics->click();
        EXPECT_FALSE(dialog.btnOK->isEnabled());
    }
}
