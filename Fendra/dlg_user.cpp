/*
 * Lists the store's customers sorted by name with ASCII case folded, each with a drawn icon for
 * its fee method. Each item carries the customer's id and method in its item data, and the name
 * remembered in the profile's Setting section is made current. OK builds chosen from the selected
 * item and writes the name back when it changed. Delete removes the customer through the store and
 * drops its row. NoRowMarked leaves no current row after loading and after a delete, so OK and
 * delete act only on a row the operator picked.
 */
#include "Fendra/dlg_user.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/qt_text.h"
#include "wedm/profile_host.h"

namespace fendra {
namespace {

constexpr char16_t kSection[] = u"Setting";
constexpr char16_t kTitle[] = u"加工费结算管理";
constexpr int kNameCapacity = 256;

using wedm::Q;

// Only A to Z are folded; every other character, full-width letters included, compares by its code
// unit.
char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The icons of the two fee methods: a clock face for hours, a square for area.
QIcon MethodIcon(int method) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    if (method == 0) {
        p.setBrush(QColor(255, 255, 200));
        p.drawEllipse(3, 3, 26, 26);
        p.drawLine(16, 16, 16, 7);
        p.drawLine(16, 16, 23, 16);
    } else {
        p.setBrush(QColor(200, 230, 255));
        p.drawRect(5, 5, 22, 22);
        p.drawLine(5, 16, 27, 16);
        p.drawLine(16, 5, 16, 27);
    }
    return QIcon(pixmap);
}

}  // namespace

// Names compare character by character, so a prefix sorts first: "Ab" comes before "abc", and
// "abc" before "ABD" because c < d.
bool CustomerBefore(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

CDlgUser::CDlgUser(FeeStore& store, CProfileHost& profile, QWidget* parent)
    : QDialog(parent), store_(store), profile_(profile) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(u"选择用户单位"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kIdcList));
    list_->setViewMode(QListView::ListMode);
    list_->setIconSize(QSize(32, 32));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(Q(u"确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    buttons->addButton(Q(u"取消"), QDialogButtonBox::RejectRole)->setObjectName("2");
    auto* remove = buttons->addButton(Q(u"删除"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QString::number(kIdcDelete));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &CDlgUser::OnDelete);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CDlgUser::accept);

    std::vector<Customer> customers = store_.Customers();
    // The stable sort keeps names that are equal after folding, such as "ACME" and "acme", in the
    // order the store returned them.
    std::stable_sort(customers.begin(), customers.end(), [](const Customer& a, const Customer& b) {
        return CustomerBefore(a.name, b.name);
    });
    const QIcon icons[2] = {MethodIcon(0), MethodIcon(1)};
    for (const Customer& c : customers) {
        // Any method other than 1 gets the clock icon.
        auto* item = new QListWidgetItem(icons[c.method == 1 ? 1 : 0], Q(c.name), list_);
        // accept reads the id back from UserRole and the method from UserRole + 1 to build chosen.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(c.id));
        item->setData(Qt::UserRole + 1, c.method);
    }
    // No row is current until one is chosen: the list would otherwise take its first row as
    // current when it gets the focus, and show it marked though it is not chosen.
    NoRowMarked();
    char16_t name[kNameCapacity] = {};
    profile_.GetProfileString(kSection, u"user", u"", name, kNameCapacity);
    remembered_ = name;
    if (!remembered_.empty()) {
        const QString wanted = Q(remembered_);
        for (int i = 0; i < list_->count(); ++i) {
            // This match ignores case by Qt's rules, which are wider than the ASCII folding of the
            // sort; the first matching row wins.
            if (list_->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
                list_->setCurrentRow(i);
                list_->scrollToItem(list_->item(i));
                break;
            }
        }
    }
    resize(360, 420);
}

void CDlgUser::accept() {
    QListWidgetItem* item = list_->currentItem();
    // A row can be current without being selected, and such a row is not accepted.
    if (item == nullptr || !item->isSelected()) {
        QMessageBox::information(this, Q(kTitle), Q(u"必须选中一个用户单位选项！  "));
        return;
    }
    chosen = Customer{item->data(Qt::UserRole).toLongLong(), item->text().toStdU16String(),
                      item->data(Qt::UserRole + 1).toInt()};
    // The profile is written only when the name differs, case included, from the one read when the
    // dialog opened.
    if (chosen->name != remembered_)
        profile_.WriteProfileString(kSection, u"user", chosen->name.c_str());
    QDialog::accept();
}

void CDlgUser::OnDelete() {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    // When the store refuses the deletion, the row stays and the marks are left as they were.
    if (store_.DeleteCustomer(item->data(Qt::UserRole).toLongLong())) {
        // Deleting the item also takes it out of the list widget.
        delete item;
        // The next row is not chosen by the deletion: a second "删除" deletes nothing.
        NoRowMarked();
    }
}

void CDlgUser::NoRowMarked() {
    list_->clearSelection();
    // An invalid index clears the current row; clearing the selection alone would leave a current
    // row for the next OK or delete.
    list_->setCurrentIndex(QModelIndex());
}

}  // namespace fendra
