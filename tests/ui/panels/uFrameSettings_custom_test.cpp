// The base of the settings pages: a scroll-box page whose change handler writes back only
// what the user changed, never what Display filled in; its hooks; the colour picker texts.
#include "uFrameSettings_customscrollbox.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct TShipSettings : TObject {
    int Length = 12;
    int Writes = 0;
    void SetLength(int aValue) {
        Length = aValue;
        ++Writes;
    }
};

class TShipPage : public TFrameSettings_CustomScrollbox {
public:
    explicit TShipPage(TShipSettings& aShip) : fShip(aShip) {
        edtLength = new QSpinBox(ScrollContent);
        edtLength->setRange(0, 100);
        (new QVBoxLayout(ScrollContent))->addWidget(edtLength);
        connect(edtLength, &QSpinBox::valueChanged, this, [this](int aValue) {
            if (!CanUpdate())
                return;
            fShip.SetLength(aValue);
        });
    }
    void Display() override {
        TDisplayingGuard displaying(*this);
        edtLength->setValue(fShip.Length);
    }
    QSpinBox* edtLength = nullptr;

private:
    TShipSettings& fShip;
};

} // namespace

TEST(TFrameSettings_Custom, FillingThePageWritesNothingBack) {
    TShipSettings ship;
    TShipPage page(ship);
    page.Display();
    EXPECT_EQ(page.edtLength->value(), 12);
    EXPECT_EQ(ship.Writes, 0) << "Display's own filling is no user change";
    EXPECT_TRUE(page.CanUpdate());
    page.edtLength->setValue(15);
    EXPECT_EQ(ship.Length, 15);
    EXPECT_EQ(ship.Writes, 1);
    EXPECT_EQ(page.ScrollBox->widget(), page.ScrollContent);
}

TEST(TFrameSettings_Custom, HooksReachTheMainWindowOnlyWhenSet) {
    TShipSettings ship;
    TShipPage page(ship);
    page.Log(QStringLiteral("nobody listens"), TLogLevel::llInfo);
    page.CloseSidebar();
    QStringList log;
    TObject* closer = nullptr;
    page.OnLog = [&](const QString& aMsg, TLogLevel) { log << aMsg; };
    page.OnCloseSidebar = [&](TObject* aSender) { closer = aSender; };
    page.DoLog(QStringLiteral("Route opgeslagen"), TLogLevel::llInfo);
    page.CloseSidebar();
    EXPECT_EQ(log, QStringList{QStringLiteral("Route opgeslagen")});
    EXPECT_EQ(closer, &page);
    EXPECT_FALSE(page.IsListPage());
}

TEST(TFrameSettings_CustomScrollbox, TranslateColorPickerReplacesOnlyItsTwoTexts) {
    QComboBox picker;
    picker.addItems(
        {QStringLiteral("Automatic"), QString(), QStringLiteral("Rood"), QStringLiteral("More Colors...")});
    TFrameSettings_CustomScrollbox::TranslateColorPicker(&picker);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("Automatisch"));
    EXPECT_EQ(picker.itemText(1), QString());
    EXPECT_EQ(picker.itemText(2), QStringLiteral("Rood"));
    EXPECT_EQ(picker.itemText(3), QStringLiteral("Meer kleuren..."));
    TFrameSettings_CustomScrollbox::TranslateColorPicker(nullptr);
}
