/*
 * Two preset dialogs. One takes a new name, typed or picked from the existing names, and accepts
 * only a name that is not blank. The other lists the names and deletes the selected one, from the
 * list and from the presets, at the click of its button. Its OK and Cancel only close it, so a
 * deletion has already reached the presets whichever is pressed.
 */
#include "Vostel/ui/preset_dialogs.h"
#include "Vostel/ui/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vostel/link_presets.h"

namespace vostel {
namespace {

constexpr int kMaxPresetName = 30;

}  // namespace

CDlgName::CDlgName(const LinkPresets& presets, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q(u"保存当前设置为..."));
    nameCombo = new QComboBox;
    nameCombo->setEditable(true);
    // Typing stops at 30 characters, and Name() cuts to 30 again.
    nameCombo->lineEdit()->setMaxLength(kMaxPresetName);
    for (const PresetItem& item : presets.Items())
        nameCombo->addItem(Q(item.name));
    // Opens empty rather than showing the first preset's name.
    nameCombo->setCurrentText(QString());
    auto* ok = new QPushButton(Q(u"确定"));
    auto* cancel = new QPushButton(Q(u"取消"));
    ok->setDefault(true);
    // A blank name leaves the dialog open: "  " trims to empty, and OK does nothing.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!Name().empty())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(u"请在此输入你想命名的联机参数配置名称")));
    layout->addWidget(nameCombo);
    layout->addLayout(buttons);
}

std::u16string CDlgName::Name() const {
    // Surrounding blanks go first, then the rest is cut to 30: "  ab  " gives "ab".
    return nameCombo->currentText().trimmed().left(kMaxPresetName).toStdU16String();
}

CDlgLayout::CDlgLayout(LinkPresets& presets, QWidget* parent) : QDialog(parent), presets_(presets) {
    setWindowTitle(Q(u"删除配置项"));
    names = new QListWidget;
    for (const PresetItem& item : presets.Items())
        names->addItem(Q(item.name));
    deleteButton = new QPushButton(Q(u"删除配置项"));
    auto* ok = new QPushButton(Q(u"保存退出"));
    auto* cancel = new QPushButton(Q(u"取消退出"));
    // Only a preset the operator selected is deleted: the list opens with none selected (the
    // list's current line, which focus alone gives it, is no choice), and after a deletion
    // none is selected again.
    names->setSelectionMode(QAbstractItemView::SingleSelection);
    names->clearSelection();
    deleteButton->setEnabled(false);
    connect(names, &QListWidget::itemSelectionChanged, this,
            [this] { deleteButton->setEnabled(!names->selectedItems().isEmpty()); });
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem*> selected = names->selectedItems();
        if (selected.isEmpty())
            return;
        // The name is read before the item is freed, and the selection is cleared afterwards,
        // which disables the button until another pick.
        const std::u16string name = selected.front()->text().toStdU16String();
        delete names->takeItem(names->row(selected.front()));
        names->clearSelection();
        presets_.DeletePreset(name);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(u"请选择要删除的配置项，然后按删除按钮删除。")));
    layout->addWidget(names);
    layout->addLayout(buttons);
}

}  // namespace vostel
