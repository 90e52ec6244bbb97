/*
 * Builds the fee list window of one customer: a name label, a select-all box, the CComboList table
 * over a FeeListModel of the store, and buttons to delete, bill and quit. Row clicks, select-all
 * and delete act on the model and then rewrite the window title with the checked total. The size
 * is restored from the profile and saved back later; ready_ and size_ keep the opening sizes from
 * being written. A bill is written from a chosen template for the checked rows and opened in the
 * browser.
 */
#include "Fendra/fendra_dlg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "Fendra/bill_page.h"
#include "Fendra/combo_list.h"
#include "Fendra/fee_list_model.h"
#include "Fendra/fee_row.h"
#include "Fendra/fendra_app.h"
#include "platform/folders.h"
#include "platform/qt/page_opener.h"
#include "platform/qt/qt_text.h"
#include "wedm/fee_page.h"
#include "wedm/profile_host.h"

namespace fendra {
namespace {

constexpr char16_t kSection[] = u"Setting";

using wedm::Q;

}  // namespace

CFendraDlg::CFendraDlg(FeeStore& store, const Customer& customer, std::u16string browser,
                       CProfileHost& profile, QWidget* parent)
    : QDialog(parent),
      store_(store),
      customer_(customer.name),
      method_(customer.method),
      browser_(std::move(browser)),
      profile_(profile),
      bills_(std::make_unique<BillFiles>()) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(kListCaption));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(320, 240);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Q(u"当前用户单位:"), this));
    auto* name = new QLabel(Q(customer_), this);
    name->setObjectName(QString::number(kIdcCustomer));
    // Plain text, so a customer name with markup characters shows as typed.
    name->setTextFormat(Qt::PlainText);
    top->addWidget(name, 1);
    selectAll_ = new QCheckBox(Q(u"全部选定(&A) "), this);
    selectAll_->setObjectName(QString::number(kIdcSelectAll));
    top->addWidget(selectAll_);
    layout->addLayout(top);

    list_ = new CComboList(this);
    // The model takes the customer's id; the dialog keeps only the name and method.
    model_ = new FeeListModel(store_, customer.id, method_, this);
    list_->SetFeeModel(model_);
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton(Q(u"删除记录"), this);
    remove->setObjectName(QString::number(kIdcDelete));
    bill_ = new QPushButton(Q(u"输出票据"), this);
    bill_->setObjectName("1");
    bill_->setDefault(true);
    auto* quit = new QPushButton(Q(u"退出"), this);
    quit->setObjectName("2");
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(bill_);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    connect(list_, &QTableView::clicked, this, &CFendraDlg::OnClickList);
    connect(selectAll_, &QCheckBox::clicked, this, &CFendraDlg::OnSelectAll);
    connect(remove, &QPushButton::clicked, this, &CFendraDlg::OnDeleteRecords);
    connect(bill_, &QPushButton::clicked, this, &CFendraDlg::OnBill);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Runs before ready_ is set, so the resize it causes is not saved.
    PlaceWindow();
    ready_ = true;
}

CFendraDlg::~CFendraDlg() = default;

void CFendraDlg::PlaceWindow() {
    // A stored maximized flag wins over the stored size.
    if (profile_.GetProfileInt(kSection, u"max", 0) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int cx = profile_.GetProfileInt(kSection, u"cx", 760);
    const int cy = profile_.GetProfileInt(kSection, u"cy", 570);
    // Clamps the stored size between the minimum and the screen area; max() keeps the upper bound
    // at least the minimum for std::clamp. A width of 2000 on a 1366-wide area gives 1366, and 100
    // gives 320.
    resize(std::clamp(cx, 320, std::max(320, area.width())),
           std::clamp(cy, 240, std::max(240, area.height())));
    move(area.topLeft());
}

void CFendraDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Sizes below the minimum are ignored and do not update size_.
    if (event->size().width() < 320 || event->size().height() < 240)
        return;
    // The size the window opens with is the stored one, or the screen's: only a later change
    // is the operator's.
    const bool first = size_.isEmpty();
    const bool changed = event->size() != size_;
    size_ = event->size();
    if (first || !changed || !ready_)
        return;
    profile_.WriteProfileInt(kSection, u"cx", event->size().width());
    profile_.WriteProfileInt(kSection, u"cy", event->size().height());
    // The maximized flag is written with the size, so a later open maximizes again.
    profile_.WriteProfileInt(kSection, u"max", isMaximized() ? 1 : 0);
}

void CFendraDlg::OnClickList(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // Read before toggling: unchecking a row clears the select-all box, and checking one leaves it
    // as it is.
    const bool wasChecked = model_->IsChecked(index.row());
    model_->ToggleRow(index.row());
    if (wasChecked)
        selectAll_->setChecked(false);
    ShowTotal();
}

void CFendraDlg::OnSelectAll(bool checked) {
    if (checked)
        model_->CheckAll();
    else
        model_->UncheckAll();
    ShowTotal();
    // Repainted so the new check marks show on every row.
    list_->viewport()->update();
}

void CFendraDlg::OnDeleteRecords() {
    model_->DeleteChecked();
    selectAll_->setChecked(false);
    ShowTotal();
}

void CFendraDlg::ShowTotal() {
    // Built from the current title each time, so TitleWithTotal gets a title that may already
    // carry the previous total.
    setWindowTitle(
        QString::fromStdU16String(TitleWithTotal(windowTitle().toStdU16String(), model_->Total())));
}

std::vector<std::filesystem::path> CFendraDlg::Templates() const {
    return wedm::fee::PageTemplates(wedm::ProgramFolder(), method_, kMaxTemplates);
}

void CFendraDlg::OnBill() {
    const std::filesystem::path chosen = wedm::ChooseTemplate(bill_, Templates());
    // An empty path means no template was chosen.
    if (!chosen.empty())
        WriteBill(chosen);
}

std::filesystem::path CFendraDlg::WriteBill(const std::filesystem::path& templatePath) {
    if (model_->CheckedCount() == 0)
        return {};
    const std::optional<std::u16string> text = wedm::ReadPageTemplate(templatePath);
    if (!text)
        return {};
    BillInput input;
    input.method = method_;
    input.customer = customer_;
    input.checked = model_->CheckedRecords();
    input.last = model_->LastRecord();
    input.today = Today();
    const std::filesystem::path page = bills_->Write(*text, std::move(input));
    // An empty path from Write means the page was not written, which is told in a message.
    if (page.empty())
        wedm::TellPageNotWritten(this, Q(kAppTitle));
    else
        wedm::ShowPage(this, Q(kAppTitle), page, browser_);
    return page;
}

}  // namespace fendra
