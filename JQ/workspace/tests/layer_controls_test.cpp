// The layer selector and the layer dialogs on the real main frame: layers are
// made, renamed, recoloured, hidden and deleted through the dialogs, and the
// drawing keeps them through a save and an open.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "JQ/workspace/layer_dialogs.h"
#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

using testing::FrameFixture;
using testing::Q;
using testing::WhenModal;

class LayerControls : public FrameFixture {
  protected:
    // Looks the combo box up by object name on every call instead of caching it, and returns null
    // when the frame has none, which is why the first test asserts it before any use.
    QComboBox* Selector() { return frame->findChild<QComboBox*>(QStringLiteral("32767")); }

    // The new-layer dialog answered with a name, colour and width.
    void NewLayer(const QString& name, std::int32_t colour, int width) {
        // The answer is queued before the action fires, so it is ready when the command brings up
        // its dialog.
        WhenModal([=](QWidget* dialog) {
            auto* layerNew = qobject_cast<CLayerNew*>(dialog);
            ASSERT_NE(layerNew, nullptr);
            layerNew->findChild<QLineEdit*>(QStringLiteral("1035"))->setText(name);
            layerNew->SetColour(colour);
            // The width combo's index is one less than the width, so width 2 selects index 1; the
            // modify check below adds the 1 back.
            layerNew->findChild<QComboBox*>(QStringLiteral("1059"))->setCurrentIndex(width - 1);
            layerNew->accept();
        });
        frame->Action(command_id::kNewLayer)->trigger();
    }

    // Exact, case-sensitive match over the view's layers, first hit wins; null is how the tests
    // check that a layer is gone.
    CLayer* LayerNamed(const std::u16string& name) {
        for (const auto& layer : View().layers) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }

    // Row of the first top-level item whose first column equals `name`, or -1. Searching matters
    // because the list is not in creation order: the newest layer is row 0 in the first test.
    static int RowNamed(CLayerCtrl& control, const QString& name) {
        QTreeWidget* list = control.List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name) {
                return row;
            }
        }
        return -1;
    }

    // The selection is cleared first so the named row is the only one selected when a button is
    // pressed. A failed ASSERT returns from this helper only and prints the missing name.
    static void Select(CLayerCtrl& control, const QString& name) {
        const int row = RowNamed(control, name);
        ASSERT_GE(row, 0) << name.toStdString();
        control.List()->clearSelection();
        control.List()->topLevelItem(row)->setSelected(true);
    }

    // Runs the layer-control dialog, lets `act` work in it, then OK or close.
    void LayerControl(const std::function<void(CLayerCtrl&)>& act, bool ok = true) {
        // `act` runs while the dialog is still open, so a test can press its buttons. `ok` only
        // picks accept or reject afterwards, and the second test shows that a delete done inside
        // survives a reject.
        WhenModal([=](QWidget* dialog) {
            auto* control = qobject_cast<CLayerCtrl*>(dialog);
            ASSERT_NE(control, nullptr);
            act(*control);
            if (ok) {
                control->accept();
            } else {
                control->reject();
            }
        });
        frame->Action(command_id::kLayerControl)->trigger();
    }

    // Item texts in selector order, so whole lists can be compared, order included.
    QStringList SelectorTexts() {
        QStringList texts;
        for (int i = 0; i < Selector()->count(); ++i) {
            texts << Selector()->itemText(i);
        }
        return texts;
    }
};

TEST_F(LayerControls, LayersMadeChangedAndDeletedInTheDialogsAreSavedAndReadBack) {
    ASSERT_NE(Selector(), nullptr);
    EXPECT_TRUE(Selector()->isEnabled());
    // A fresh drawing has exactly one layer, "0".
    EXPECT_EQ(SelectorTexts(), QStringList{QStringLiteral("0")});

    // Colour 0x0000FF is later listed by the control dialog as eight hex digits, "000000FF".
    NewLayer(QStringLiteral("切割"), 0x0000FF, 2);
    NewLayer(QStringLiteral("辅助"), 0x00FFFF, 1);
    CLayer* cut = LayerNamed(u"切割");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->colour, 0x0000FF);
    EXPECT_EQ(cut->penWidth, 2);
    // The layer made last becomes current and is selected in the combo.
    EXPECT_EQ(View().currentLayer, LayerNamed(u"辅助"));
    EXPECT_EQ(SelectorTexts(),
              (QStringList{QStringLiteral("0"), QStringLiteral("切割"), QStringLiteral("辅助")}));
    EXPECT_EQ(Selector()->currentText(), QStringLiteral("辅助"));

    // Modify opens with the layer's own colour and width; OK keeps them
    // unless changed. Here it renames and recolours, then the layer is hidden.
    std::int32_t shownColour = -1;
    int shownWidth = -1;
    LayerControl([&](CLayerCtrl& control) {
        // The newest layer is on row 0, and column 1 holds the colour text.
        EXPECT_EQ(control.List()->topLevelItem(0)->text(0), QStringLiteral("辅助"));
        EXPECT_EQ(control.List()->topLevelItem(1)->text(1), QStringLiteral("000000FF"));
        Select(control, QStringLiteral("切割"));
        // This nested handler answers the modify dialog that the button click below opens on top
        // of the still-open layer control dialog.
        WhenModal([&](QWidget* dialog) {
            auto* layerNew = qobject_cast<CLayerNew*>(dialog);
            ASSERT_NE(layerNew, nullptr);
            EXPECT_EQ(layerNew->windowTitle(), QStringLiteral("修改图层参数"));
            // The starting values are kept so that, once everything closes, the test can check
            // that modify opened with the layer's own colour 0x0000FF and width 2.
            shownColour = layerNew->colour;
            shownWidth =
                layerNew->findChild<QComboBox*>(QStringLiteral("1059"))->currentIndex() + 1;
            layerNew->findChild<QLineEdit*>(QStringLiteral("1035"))
                ->setText(QStringLiteral("外形"));
            layerNew->SetColour(0x00FF00);
            layerNew->accept();
        });
        // The click opens the modify dialog for the selected row; the row is found again by its
        // new name because the rename may move it.
        control.findChild<QPushButton*>(QStringLiteral("1062"))->click();
        const int row = RowNamed(control, QStringLiteral("外形"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(control.List()->topLevelItem(row)->text(1), QStringLiteral("0000FF00"));
        // After this click, column 3 of the same row reads "关", and after OK the layer's `on` is
        // 0.
        control.findChild<QPushButton*>(QStringLiteral("1079"))->click();
        EXPECT_EQ(control.List()->topLevelItem(row)->text(3), QStringLiteral("关"));

        // The current layer is deleted: the newest remaining one takes over.
        Select(control, QStringLiteral("辅助"));
        // The yes is queued in the notifier before the delete button asks for confirmation.
        notifier.Answer({wedm::kIdYes});
        control.findChild<QPushButton*>(QStringLiteral("1063"))->click();
        // Three layers less the deleted one leave two rows.
        EXPECT_EQ(control.List()->topLevelItemCount(), 2);
    });
    EXPECT_EQ(shownColour, 0x0000FF);
    EXPECT_EQ(shownWidth, 2);
    EXPECT_EQ(LayerNamed(u"辅助"), nullptr);
    CLayer* outline = LayerNamed(u"外形");
    // The pointer is unchanged, so the layer was renamed and recoloured in place, not replaced.
    ASSERT_EQ(outline, cut);
    EXPECT_EQ(outline->colour, 0x00FF00);
    EXPECT_EQ(outline->penWidth, 2);
    EXPECT_EQ(outline->on, 0);
    // Deleting the current layer 辅助 left 外形, the newest remaining, as current.
    EXPECT_EQ(View().currentLayer, outline);
    EXPECT_EQ(SelectorTexts(), (QStringList{QStringLiteral("0"), QStringLiteral("外形")}));
    EXPECT_EQ(Selector()->currentText(), QStringLiteral("外形"));

    // The selector makes the chosen layer current and deletes nothing.
    Selector()->activated(0);
    EXPECT_EQ(View().currentLayer, LayerNamed(u"0"));

    const QString path = Q(folder / "layers.JQ");
    // The save-as file dialog takes its path from `dialogAnswers`.
    dialogAnswers.push_back(path);
    ASSERT_TRUE(frame->View().OnFileSaveAs());
    // After a new drawing only "0" is left, so the open below must bring 外形 back from the file.
    frame->View().OnFileNew();
    EXPECT_EQ(SelectorTexts(), QStringList{QStringLiteral("0")});
    frame->View().OpenDrawingFile(path);
    ASSERT_NE(LayerNamed(u"外形"), nullptr);
    EXPECT_EQ(LayerNamed(u"外形")->colour, 0x00FF00);
    EXPECT_EQ(LayerNamed(u"外形")->penWidth, 2);
    EXPECT_EQ(LayerNamed(u"辅助"), nullptr);
    EXPECT_EQ(SelectorTexts(), (QStringList{QStringLiteral("0"), QStringLiteral("外形")}));
}

TEST_F(LayerControls, TheLastLayerStaysAndAClosedDialogLeavesAListedLayerCurrent) {
    LayerControl([&](CLayerCtrl& control) {
        Select(control, QStringLiteral("0"));
        // No answer is queued, because the delete is refused before any question is asked.
        control.OnDelete();
    });
    EXPECT_EQ(notifier.LastText(), u"不能删除最后一个图层！");
    EXPECT_EQ(View().layers.GetCount(), 1u);

    // White 0xFFFFFF, width 1; this layer becomes current, so the line below lands in it.
    NewLayer(QStringLiteral("A"), 0xFFFFFF, 1);
    // An element of the layer to delete is still picked from an earlier command.
    View().pickedLine = NewLine(0, 10.0, 0.0, View().currentLayer->lines, 0.0, 0.0);
    // "No" keeps the layer.
    LayerControl(
        [&](CLayerCtrl& control) {
            Select(control, QStringLiteral("A"));
            // The first attempt is declined and leaves both rows. The row is selected again before
            // the second attempt, which is answered yes.
            notifier.Answer({wedm::kIdNo});
            control.OnDelete();
            EXPECT_EQ(control.List()->topLevelItemCount(), 2);
            Select(control, QStringLiteral("A"));
            notifier.Answer({wedm::kIdYes});
            control.OnDelete();
        },
        false);
    EXPECT_EQ(LayerNamed(u"A"), nullptr);
    // Deleting the layer also clears the picked element it held, even though the dialog was then
    // closed without OK.
    EXPECT_EQ(View().pickedLine, nullptr);
    // The reject does not undo the delete: the current layer falls back to "0".
    EXPECT_EQ(View().currentLayer, LayerNamed(u"0"));
    EXPECT_EQ(SelectorTexts(), QStringList{QStringLiteral("0")});
}

// The dialog is built on its own, outside the frame. accept() with 33 characters leaves the result
// Rejected and shows the message; with exactly 32 it is accepted and the text is stored in `name`.
TEST_F(LayerControls, NamesLongerThanThirtyTwoCharactersAreRefused) {
    CLayerNew dialog(notifier, QString(), u"", 0xFFFFFF, 1);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1035"));
    edit->setText(QString(33, u'x'));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(notifier.LastText(), u"请输入不超过 32 个字符。");
    edit->setText(QString(32, u'x'));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name, std::u16string(32, u'x'));
}

// Adding straight to the layer list adds a selector entry but keeps index 0 and the same current
// layer. A name differing only in case returns the existing "Imported" layer, so the count stays
// 2.
TEST_F(LayerControls, ImportedLayersLeaveTheFirstSelectedAndCaseMatchesAnExistingLayer) {
    CLayer* first = View().currentLayer;
    View().layers.AddLayer(u"Imported", 1, 0xFFFFFF, 0);
    EXPECT_EQ(Selector()->currentIndex(), 0);
    EXPECT_EQ(View().currentLayer, first);
    EXPECT_EQ(View().layers.AddLayer(u"IMPORTED", 2, 0, 1), LayerNamed(u"Imported"));
    EXPECT_EQ(Selector()->count(), 2);
}

}  // namespace
}  // namespace jq
