/*
 * A dialog for editing the external tools held in the frame's tool list and in a database table.
 * entries_ starts as a copy of the frame's list and follows the list box row by row. Choosing a
 * row fills the four edits; Add clears them so that Apply stores a new tool. Otherwise Apply
 * writes the selected row's edits and the whole list order back to the table and to the frame's
 * list. Delete removes the table record at once. The flags adding_, changed_ and filling_ tell
 * Apply what to do and keep filling the edits from a row from counting as a change.
 */
#include "JQ/workspace/tool_dialog.h"
#include "platform/qt/qt_text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace jq {

namespace {

using wedm::Q;

}  // namespace

CDlgTool::CDlgTool(CAdoDatabase& db, ToolList& tools, QWidget* parent)
    : QDialog(parent), db_(db), tools_(tools), entries_(tools) {
    setObjectName(QStringLiteral("toolDialog"));
    setWindowTitle(QStringLiteral("外部工具"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("1001"));
    for (const auto& tool : entries_) {
        list_->addItem(Q(tool->title));
    }
    connect(list_, &QListWidget::currentRowChanged, this, &CDlgTool::OnSelectionChange);

    title_ = Edit("1285");
    command_ = Edit("1249");
    arguments_ = Edit("1250");
    folder_ = Edit("1106");
    // Buttons are not auto-default, so Enter in an edit goes only to the default button, OK.
    auto button = [this](const char* name, const char* text, void (CDlgTool::*slot)()) {
        auto* made = new QPushButton(QString::fromUtf8(text), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, slot);
        return made;
    };
    QPushButton* add = button("1031", " 添加(&A)", &CDlgTool::OnAdd);
    delete_ = button("1150", "删除", &CDlgTool::OnDelete);
    up_ = button("1152", "上移(&U)", &CDlgTool::OnMoveUp);
    down_ = button("1153", "下移(&D)", &CDlgTool::OnMoveDown);
    // These act on a selected row, so they stay off until OnSelectionChange turns them on.
    for (QPushButton* off : {delete_, up_, down_}) {
        off->setEnabled(false);
    }
    QPushButton* ok = button("1", "确定", &CDlgTool::accept);
    ok->setDefault(true);
    QPushButton* cancel = button("2", "取消", &CDlgTool::reject);
    QPushButton* apply = button("1296", "应用", &CDlgTool::OnApply);

    auto* side = new QVBoxLayout;
    for (QPushButton* each : {add, delete_, up_, down_}) {
        side->addWidget(each);
    }
    side->addStretch();
    auto* top = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("菜单内容 (&N)"), this);
    listLabel->setBuddy(list_);
    listColumn->addWidget(listLabel);
    listColumn->addWidget(list_);
    top->addLayout(listColumn, 1);
    top->addLayout(side);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题 (&T)"), title_);
    form->addRow(QStringLiteral("命令 (&C)"), command_);
    form->addRow(QStringLiteral("参数 (&R)"), arguments_);
    form->addRow(QStringLiteral("目录 (&P)"), folder_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* each : {ok, cancel, apply}) {
        bottom->addWidget(each);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addLayout(bottom);
    resize(460, 420);
}

QLineEdit* CDlgTool::Edit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // Any text change marks the dialog changed, unless the change comes from filling the edits.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!filling_) {
            changed_ = true;
        }
    });
    return edit;
}

void CDlgTool::OnSelectionChange() {
    const int row = list_->currentRow();
    // The row check also covers -1, when no row is selected.
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        return;
    }
    const CGrandTool& tool = *entries_[static_cast<std::size_t>(row)];
    // filling_ stays set while the four edits are filled, so their textChanged handlers do not set
    // changed_.
    filling_ = true;
    title_->setText(Q(tool.title));
    command_->setText(Q(tool.command));
    arguments_->setText(Q(tool.arguments));
    folder_->setText(Q(tool.folder));
    filling_ = false;
    delete_->setEnabled(true);
    // With three rows, selecting row 2 turns Up on and Down off, because 2 + 1 is not less than 3.
    up_->setEnabled(row > 0);
    down_->setEnabled(row + 1 < list_->count());
    adding_ = false;
    changed_ = false;
}

void CDlgTool::OnAdd() {
    filling_ = true;
    // The edits are cleared with filling_ set, so an empty form is not a change until the user
    // types.
    for (QLineEdit* edit : {title_, command_, arguments_, folder_}) {
        edit->clear();
    }
    filling_ = false;
    title_->setFocus();
    for (QPushButton* off : {up_, down_, delete_}) {
        off->setEnabled(false);
    }
    adding_ = true;
    changed_ = false;
}

void CDlgTool::OnDelete() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        return;
    }
    CGrandTool& tool = *entries_[static_cast<std::size_t>(row)];
    // The record goes from the table at once, without waiting for Apply, and changed_ is not set.
    DeleteToolRecord(db_, tool.title);
    // The entry stays listed; the menu leaves it out.
    tool.deleted = true;
}

void CDlgTool::Swap(int first, int second) {
    // Rows in entries_ and the list box are swapped together, so each row keeps matching its tool.
    // The callers keep both indices in range.
    std::swap(entries_[static_cast<std::size_t>(first)],
              entries_[static_cast<std::size_t>(second)]);
    const QString text = list_->item(first)->text();
    list_->item(first)->setText(list_->item(second)->text());
    list_->item(second)->setText(text);
}

void CDlgTool::OnMoveUp() {
    const int row = list_->currentRow();
    // Row 0 and no selection (-1) both return here.
    if (row <= 0) {
        return;
    }
    Swap(row - 1, row);
    // Moving the current row refills the edits through OnSelectionChange, which clears changed_.
    // So changed_ has to be set after this call, or the new order would never reach Apply.
    list_->setCurrentRow(row - 1);
    changed_ = true;
}

void CDlgTool::OnMoveDown() {
    const int row = list_->currentRow();
    if (row < 0 || row + 1 >= list_->count()) {
        return;
    }
    Swap(row, row + 1);
    list_->setCurrentRow(row + 1);
    changed_ = true;
}

void CDlgTool::OnApply() {
    if (!changed_) {
        return;
    }
    if (adding_) {
        auto tool = std::make_shared<CGrandTool>();
        tool->title = title_->text().toStdU16String();
        tool->command = command_->text().toStdU16String();
        tool->arguments = arguments_->text().toStdU16String();
        tool->folder = folder_->text().toStdU16String();
        // A new tool needs a title and a command. If either is empty or the record cannot be
        // added, nothing else changes and the form keeps its text.
        if (tool->title.empty() || tool->command.empty() || !AddToolRecord(db_, *tool)) {
            return;
        }
        list_->addItem(Q(tool->title));
        entries_.push_back(tool);
        // The frame's list follows the table at once, so the menu shows the tool.
        tools_.push_back(std::move(tool));
        return;
    }
    // The selected entry takes the edits, then the table is written in list order.
    const int row = list_->currentRow();
    if (row >= 0 && row < static_cast<int>(entries_.size())) {
        CGrandTool& tool = *entries_[static_cast<std::size_t>(row)];
        tool.title = title_->text().toStdU16String();
        tool.command = command_->text().toStdU16String();
        tool.arguments = arguments_->text().toStdU16String();
        tool.folder = folder_->text().toStdU16String();
        list_->item(row)->setText(Q(tool.title));
    }
    // The frame's list takes the dialog's order, and the table is rewritten to match it.
    tools_ = entries_;
    RewriteToolTable(db_, tools_);
    changed_ = false;
}

void CDlgTool::accept() {
    // OK applies any pending change before closing; Cancel closes without applying.
    OnApply();
    QDialog::accept();
}

}  // namespace jq
