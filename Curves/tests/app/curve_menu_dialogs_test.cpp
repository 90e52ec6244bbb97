// The curve dialogs as the operator meets them: JQ started as its main starts it, the command
// chosen from the 绘图 menu with the mouse, the centre clicked in the view, the dialog that
// libCurves.so shows driven with the mouse and the keyboard.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

fs::path Shots() {
    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    return shots;
}

template <typename T>
T* Child(QWidget* dialog, const char* kind, int id) {
    T* child = dialog->findChild<T*>(QStringLiteral("%1%2").arg(kind).arg(id));
    EXPECT_NE(child, nullptr) << kind << id;
    return child;
}

// A click at the dialog's pixel where the widget shows that point; the widget must be what is
// there.
void ClickAt(QWidget* dialog, QWidget* widget, QPoint point) {
    const QPoint pixel = widget->mapTo(dialog, point);
    QWidget* there = dialog->childAt(pixel);
    ASSERT_TRUE(there == widget || widget->isAncestorOf(there))
        << widget->objectName().toStdString();
    QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFrom(dialog, pixel));
}

// Radio buttons take clicks on their mark and text only: the click goes to the mark.
void ClickRadio(QWidget* dialog, int id) {
    auto* radio = Child<QRadioButton>(dialog, "radio", id);
    QStyleOptionButton option;
    option.initFrom(radio);
    ClickAt(
        dialog, radio,
        radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center());
}

void ClickButton(QWidget* dialog, int id) {
    auto* button = Child<QPushButton>(dialog, "button", id);
    ClickAt(dialog, button, button->rect().center());
}

class CurveMenuDialogs : public testing::ProgramFixture {
  protected:
    CurveMenuDialogs() : ProgramFixture("curve_menu_") {}

    void SetUp() override {
        PrepareFolder();
        // The curve library comes from the program's folder, as the program ships it.
        std::error_code error;
        fs::create_symlink(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "libCurves.so",
                           folder / "libCurves.so", error);
        ASSERT_FALSE(error) << error.message();
        Start();
        frame->resize(1024, 720);
        LetEventsRun();
    }

    void ChooseFromDrawMenu(const QString& text) {
        ChooseFromMenu(QStringLiteral("绘图(&D)"), text);
    }

    // The centre clicked in the view; the dialog comes up from this click.
    void ClickCentre(double x, double y) {
        const QPoint at = Pixel(x, y);
        QTest::mouseMove(&Widget(), at);
        QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, at);
        LetEventsRun();
    }

    std::u16string Prompt() { return frame->TalkPane().Pane().promptLabel.text; }

    int ShownElements() {
        int n = 0;
        for (const auto& line : View().currentLayer->lines) {
            n += line->hidden == 0 ? 1 : 0;
        }
        for (const auto& arc : View().currentLayer->arcs) {
            n += arc->hidden == 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(CurveMenuDialogs, GearWizardRadiosAreOneChoiceEachAndAWrongTeethCountIsTold) {
    ChooseFromDrawMenu(QStringLiteral("渐开线齿轮..."));
    ASSERT_EQ(Prompt(), u"齿轮中心 <X,Y> = ");
    bool seen = false;
    std::vector<QString> texts;
    WhenModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("齿轮参数设置"));
        const auto checked = [&](int id) {
            return Child<QRadioButton>(dialog, "radio", id)->isChecked();
        };
        // 参数二, 参数一, 参数一 again, 内齿轮, 参数二, 外齿轮: after each, one radio of each
        // choice checked and the boxes of the checked mode open.
        const struct {
            int click;
            bool coefficients;
            bool external;
        } steps[] = {
            {1006, false, true}, {1005, true, true},   {1005, true, true},
            {1004, true, false}, {1006, false, false}, {1003, false, true},
        };
        int n = 0;
        for (const auto& step : steps) {
            ClickRadio(dialog, step.click);
            EXPECT_EQ(checked(1005), step.coefficients) << n;
            EXPECT_EQ(checked(1006), !step.coefficients) << n;
            EXPECT_EQ(checked(1003), step.external) << n;
            EXPECT_EQ(checked(1004), !step.external) << n;
            EXPECT_EQ(Child<QLineEdit>(dialog, "edit", 1099)->isEnabled(), step.coefficients);
            EXPECT_EQ(Child<QLineEdit>(dialog, "edit", 1007)->isEnabled(), !step.coefficients);
            ++n;
        }
        dialog->grab().save(Q(Shots() / "menu_gear_wizard.png"));

        wedm::MessageBoxes boxes;
        auto* teeth = Child<QLineEdit>(dialog, "edit", 1134);
        ClickAt(dialog, teeth, teeth->rect().center());
        QTest::keyClick(teeth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(teeth, QStringLiteral("70000"));
        ClickButton(dialog, 1);
        texts = boxes.texts;
        EXPECT_EQ(Child<QPushButton>(dialog, "button", 1)->text(), QStringLiteral("下一步"));
        ClickButton(dialog, 2);
    });
    ClickCentre(0, 0);
    EXPECT_TRUE(seen);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QStringLiteral("请输入一个 3 至 60000 之间的整数。"));
    EXPECT_EQ(ShownElements(), 0);
}

TEST_F(CurveMenuDialogs, PolygonDialogShowsItsInscribedRadiusAndDrawsThePentagon) {
    ChooseFromDrawMenu(QStringLiteral("多边形..."));
    ASSERT_EQ(Prompt(), u"多边形中心 <X,Y> = ");
    bool seen = false;
    WhenModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("多边形参数设置"));
        dialog->grab().save(Q(Shots() / "menu_polygon_dialog.png"));
        ClickRadio(dialog, 12002);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "radio", 12002)->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "radio", 12001)->isChecked());
        ClickButton(dialog, 1);
    });
    ClickCentre(0, 0);
    ASSERT_TRUE(seen);
    // Five sides, each 100 from the centre: the size is the inscribed radius now.
    ASSERT_EQ(View().currentLayer->lines.GetCount(), 5u);
    double cx = 0;
    double cy = 0;
    for (const auto& line : View().currentLayer->lines) {
        cx += line->x1 / 5;
        cy += line->y1 / 5;
    }
    for (const auto& line : View().currentLayer->lines) {
        const double mx = (line->x1 + line->x2) / 2 - cx;
        const double my = (line->y1 + line->y2) / 2 - cy;
        EXPECT_NEAR(std::hypot(mx, my), 100, 1e-6);
    }
    frame->grab().save(Q(Shots() / "menu_polygon_drawn.png"));
}

TEST_F(CurveMenuDialogs, RackDialogHoldsItsFieldsInTheBasicParametersGroup) {
    ChooseFromDrawMenu(QStringLiteral("齿条..."));
    bool seen = false;
    WhenModal([&](QWidget* dialog) {
        seen = true;
        QGroupBox* group = nullptr;
        for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
            if (box->title() == QStringLiteral("基本参数")) {
                group = box;
            }
        }
        ASSERT_NE(group, nullptr);
        const QRect frameRect(group->mapTo(dialog, QPoint(0, 0)), group->size());
        for (int id : {1134, 1012, 1011, 1099, 1094, 1014, 1015}) {
            auto* edit = Child<QLineEdit>(dialog, "edit", id);
            EXPECT_TRUE(frameRect.contains(QRect(edit->mapTo(dialog, QPoint(0, 0)), edit->size())))
                << id;
        }
        ClickButton(dialog, 2);
    });
    ClickCentre(0, 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(ShownElements(), 0);
}

}  // namespace
}  // namespace jq
