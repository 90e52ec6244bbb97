/*
 * Builds and runs the machining-fee dialog: a thumbnail, the computed values, a tab bar choosing
 * the hours-and-threadings or the area-and-holes method, a page of that method's four prices, six
 * record texts and the receipt and record buttons. Each number edit's textChanged goes to a
 * handler that writes the number into calc_, has it recount where the method needs that, and calls
 * Refresh, which recomputes and writes every shown value back. Refresh clears shown_ while it
 * writes, so the handlers ignore the signals raised by its own writes; shown_ is 1 at all other
 * times once construction's Refresh has run. Receipts and handed-off records are built from the
 * texts as shown and from calc_, and accept saves calc_ with the texts before the dialog closes.
 */
#include "JQ/code/ui/fee_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "JQ/code/bcode.h"
#include "JQ/code/fee_handoff_writer.h"
#include "JQ/code/ui/dialog_data.h"
#include "JQ/code/ui/fee_thumbnail.h"
#include "JQ/model/layer_list.h"
#include "platform/folders.h"
#include "platform/qt/page_opener.h"
#include "platform/qt/profile_store.h"
#include "platform/qt/qt_text.h"
#include "wedm/fee_handoff.h"
#include "wedm/fee_page.h"
#include "wedm/profile_host.h"

namespace jq {
namespace {

// Side of the square thumbnail placeholder, in pixels.
constexpr int kThumbSize = 90;
// Size, in char16_t, of the buffer the browser setting is read into.
constexpr int kBrowserCapacity = 512;

using wedm::Q;

QString Ascii(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives a widget its dialog id as object name, so code that holds only the id can find it with
// findChild, as the thumbnail's Bind does.
template <typename T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// One method's caption set; ShowCaptions writes page into CDlgPrice::captions and value into
// valueCaptions_, index for index.
struct MethodCaptions {
    const char16_t* page[4];   // over 1286, 1037, 1109, 1229
    const char16_t* value[5];  // over 1208, 1290, 1228, 1118, 1291
};

// Entry 0 is the hours method and entry 1 the area method, matching calc_.Ruler and the tab index.
constexpr MethodCaptions kCaptions[2] = {
    {{u"工时指数 (平方毫米/工时)", u"工时价 (元/工时)", u"跳步穿丝另收费 (元/穿丝)",
      u"扣除穿丝次数"},
     {u"计费面积", u"参考工时", u"穿丝次数", u"工时价(元)", u"穿丝价(元)"}},
    {{u"辅工及装夹费", u"单价", u"最低小孔价(单次穿丝)", u"小孔数"},
     {u"非小孔计费面积", u"每平方毫米单价", u"小孔数", u"装夹费", u"小孔价"}},
};

// Tab 0 is the hours-and-threadings method and tab 1 the area-and-holes method; OnTab turns the
// tab index into calc_.Ruler, so this order must stay in step with kCaptions.
constexpr char16_t kTabTexts[2][32] = {u"工时及穿丝次数计费方式   ", u"面积及小孔数计费方式   "};

// As "%lf" reads an edit: the number at its start, 0 when there is none.
double TypedDouble(const QLineEdit* edit) {
    double value = 0.0;
    // Trailing text is ignored: "2.5mm" gives 2.5, while "mm" or an empty box gives 0.
    return ScanDouble(edit->text(), value) ? value : 0.0;
}

// The whole trimmed text must be an integer, else the result is 0: "12" gives 12, while "1.5",
// "12a" and an empty box give 0.
int64_t TypedInteger(const QLineEdit* edit) {
    bool ok = false;
    const qlonglong value = edit->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Clamps a typed integer into uint32_t: -3 gives 0 and 5000000000 gives 4294967295.
uint32_t Count(int64_t v) {
    return v < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(v, UINT32_MAX));
}

// The default ProgramStarter: starts the program from the program folder, detached, with that
// folder as its working directory and the arguments passed as given.
bool StartFromProgramFolder(std::u16string_view program, const std::vector<std::u16string>& args) {
    const QString folder = QString::fromStdString(wedm::ProgramFolder().string());
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdU16String(a);
    return QProcess::startDetached(folder + u'/' + Q(program), list, folder);
}

}  // namespace

// Lays out the four price captions and edits in two columns; caption i goes in row (i/2)*2 with
// its edit in the row below, so the edit of index 2 sits at row 3, column 0.
CDlgPrice::CDlgPrice(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kIdd));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    QLineEdit** edits[4] = {&first, &unit, &piece, &deduct};
    const int ids[4] = {kIdcFirst, kIdcUnit, kIdcPiece, kIdcDeduct};
    for (int i = 0; i < 4; ++i) {
        captions[i] = Named(new QLabel(this), 1249 + i);
        *edits[i] = Named(new QLineEdit(this), ids[i]);
        grid->addWidget(captions[i], (i / 2) * 2, i % 2);
        grid->addWidget(*edits[i], (i / 2) * 2 + 1, i % 2);
    }
}

CDlgCost::CDlgCost(CLayerList* drawing, CBCodeList& code, CProfileHost& profile,
                   std::unique_ptr<FeeThumbnail> thumbnail, QWidget* parent)
    : QDialog(parent),
      drawing_(drawing),
      code_(code),
      profile_(profile),
      thumbnail_(std::move(thumbnail)),
      calc_(profile, code),
      receipts_(TheFeeReceipts()),
      starter_(StartFromProgramFolder) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(u"计算加工费"));
    BuildControls();

    // Start values, the tabs and the method's prices, the texts; then shown.
    calc_.ReadStartValues();
    // setChecked does not emit clicked, so OnLeadL does not run here.
    leadL_->setChecked(calc_.LeadL != 0);
    // copies_ and the text edits emit textChanged here, but shown_ is still 0, so OnCopies returns
    // early and the text handlers leave ValuesChanged alone.
    copies_->setText(QString::number(calc_.Copies));
    calc_.LoadMethod(true);
    const FeeTexts texts = calc_.StartTexts(drawing_);
    customer_->setText(Q(texts.customer));
    partName_->setText(Q(texts.partName));
    material_->setText(Q(texts.material));
    remark_->setText(Q(texts.remark));
    issuer_->setText(Q(texts.issuer));
    otherText_->setText(Q(texts.otherText));
    ShowCaptions();
    // Refresh fills every number and leaves shown_ at 1; from then on the handlers act on typing.
    Refresh();
    if (thumbnail_)
        thumbnail_->Bind(this, kIdcThumb);
    // A single shot that runs once the dialog's event loop is running, so the drawing and the
    // reload of the prices happen after the dialog is up.
    QTimer::singleShot(kThumbTimerMs, this, &CDlgCost::OnTimer);
}

CDlgCost::~CDlgCost() = default;

// Creates the controls and wires their signals; every control pointer stays null until this has
// run.
void CDlgCost::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    thumb_ = Named(new QWidget(this), kIdcThumb);
    thumb_->setFixedSize(kThumbSize, kThumbSize);
    top->addWidget(thumb_);

    auto* values = new QGridLayout;
    // Caption ids of the first five value labels; the sixth, the part fee, gets a fixed caption
    // and no id.
    const int captionIds[5] = {1257, 1253, 1256, 1254, 1255};
    QLabel** valueLabels[6] = {&area_, &rate_, &holes_, &firstFee_, &pieceFee_, &partFee_};
    const int valueIds[6] = {kIdcArea,     kIdcRate,     kIdcHoles,
                             kIdcFirstFee, kIdcPieceFee, kIdcPartFee};
    for (int i = 0; i < 6; ++i) {
        QLabel* caption = i < 5 ? (valueCaptions_[i] = Named(new QLabel(this), captionIds[i]))
                                : new QLabel(Q(u"加工费(元)"), this);
        *valueLabels[i] = Named(new QLabel(this), valueIds[i]);
        (*valueLabels[i])->setFrameShape(QFrame::Panel);
        (*valueLabels[i])->setFrameShadow(QFrame::Sunken);
        (*valueLabels[i])->setMinimumWidth(90);
        values->addWidget(caption, 0, i);
        values->addWidget(*valueLabels[i], 1, i);
    }
    auto* right = new QVBoxLayout;
    right->addLayout(values);
    leadL_ = Named(new QCheckBox(Q(u"包含单次引线(引线计入加工费)"), this), kIdcLeadL);
    right->addWidget(leadL_);
    auto* amounts = new QHBoxLayout;
    thickness_ = Named(new QLineEdit(this), kIdcThickness);
    copies_ = Named(new QLineEdit(this), kIdcCopies);
    total_ = Named(new QLineEdit(this), kIdcTotal);
    total_->setReadOnly(true);
    amounts->addWidget(new QLabel(Q(u"厚度 (毫米)"), this));
    amounts->addWidget(thickness_);
    amounts->addWidget(new QLabel(Q(u"加工数量"), this));
    amounts->addWidget(copies_);
    amounts->addWidget(new QLabel(Q(u"总加工费(元)"), this));
    amounts->addWidget(total_);
    right->addLayout(amounts);
    top->addLayout(right, 1);
    layout->addLayout(top);

    tab_ = Named(new QTabBar(this), kIdcTab);
    tab_->addTab(Q(kTabTexts[0]));
    tab_->addTab(Q(kTabTexts[1]));
    layout->addWidget(tab_);
    page_ = new CDlgPrice(this);
    page_->setAutoFillBackground(true);
    layout->addWidget(page_);

    auto* textGrid = new QGridLayout;
    struct TextField {
        const char16_t* caption;
        int id;
        QLineEdit** edit;
        size_t longest;  // characters the fee record keeps
    };
    // The record texts are laid out in two columns: field i goes in row i/2, with its caption at
    // column (i%2)*2 and its edit to the right of it.
    const TextField fields[] = {{u"工件名称", kIdcPartName, &partName_, wedm::fee::kPartNameChars},
                                {u"工件材质", kIdcMaterial, &material_, wedm::fee::kMaterialChars},
                                {u"用户单位", kIdcCustomer, &customer_, wedm::fee::kCustomerChars},
                                {u"出单人", kIdcIssuer, &issuer_, wedm::fee::kIssuerChars},
                                {u"备注说明", kIdcRemark, &remark_, wedm::fee::kRemarkChars},
                                {u"其它", kIdcOtherText, &otherText_, wedm::fee::kOtherTextChars}};
    int i = 0;
    for (const TextField& f : fields) {
        *f.edit = Named(new QLineEdit(this), f.id);
        // A text takes no more than the record keeps, so nothing is cut off unseen.
        (*f.edit)->setMaxLength(static_cast<int>(f.longest));
        textGrid->addWidget(new QLabel(Q(f.caption), this), i / 2, (i % 2) * 2);
        textGrid->addWidget(*f.edit, i / 2, (i % 2) * 2 + 1);
        // Editing a text marks the values changed only while shown_ is set, so the texts filled in
        // by the constructor mark nothing.
        connect(*f.edit, &QLineEdit::textChanged, this, [this] {
            if (shown_)
                calc_.ValuesChanged = 1;
        });
        ++i;
    }
    layout->addLayout(textGrid);

    auto* buttons = new QHBoxLayout;
    receipt_ = Named(new QPushButton(Q(u"生成票据"), this), kIdcReceipt);
    auto* newReceipt = Named(new QPushButton(Q(u"新票据"), this), kIdcNewReceipt);
    add_ = Named(new QPushButton(Q(u"添加记录"), this), kIdcAdd);
    // Object name 1 is the quit button's id; quit is the default button and closes the dialog
    // through accept, which saves.
    auto* quit = Named(new QPushButton(Q(u"退出"), this), 1);
    quit->setDefault(true);
    buttons->addWidget(receipt_);
    buttons->addWidget(newReceipt);
    buttons->addWidget(add_);
    buttons->addStretch();
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    // These are connected after the tabs were added, so adding the tabs calls no OnTab.
    connect(tab_, &QTabBar::currentChanged, this, &CDlgCost::OnTab);
    connect(leadL_, &QCheckBox::clicked, this, &CDlgCost::OnLeadL);
    connect(thickness_, &QLineEdit::textChanged, this, &CDlgCost::OnThickness);
    connect(copies_, &QLineEdit::textChanged, this, &CDlgCost::OnCopies);
    connect(page_->first, &QLineEdit::textChanged, this, &CDlgCost::OnPageFirst);
    connect(page_->unit, &QLineEdit::textChanged, this, &CDlgCost::OnPageUnit);
    connect(page_->piece, &QLineEdit::textChanged, this, &CDlgCost::OnPagePiece);
    connect(page_->deduct, &QLineEdit::textChanged, this, &CDlgCost::OnPageDeduct);
    connect(receipt_, &QPushButton::clicked, this, &CDlgCost::OnReceiptButton);
    connect(newReceipt, &QPushButton::clicked, this, [this] { receipts_.StartNew(); });
    connect(add_, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(quit, &QPushButton::clicked, this, &CDlgCost::accept);
}

// Draws the thumbnail, then shows the method's tab and calls OnTab once directly; the blocker
// keeps setCurrentIndex from also reaching OnTab through currentChanged, so the prices load
// exactly once even when the index does not change.
void CDlgCost::OnTimer() {
    if (thumbnail_)
        thumbnail_->Draw(code_);
    const QSignalBlocker block(tab_);
    tab_->setCurrentIndex(calc_.Ruler);
    OnTab(calc_.Ruler);
}

// Picks the caption set by method, where any Ruler other than 1 uses the hours set; the last price
// edit is enabled only for the hours method.
void CDlgCost::ShowCaptions() {
    const MethodCaptions& c = kCaptions[calc_.Ruler == 1 ? 1 : 0];
    for (int i = 0; i < 4; ++i)
        page_->captions[i]->setText(Q(c.page[i]));
    for (int i = 0; i < 5; ++i)
        valueCaptions_[i]->setText(Q(c.value[i]));
    page_->deduct->setEnabled(calc_.Ruler == 0);
}

void CDlgCost::SetText(QWidget* control, const QString& text) {
    // What the operator is typing is left as typed.
    if (control == QApplication::focusWidget())
        return;
    // Only edits and labels take the text; any other control is left unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

void CDlgCost::Refresh() {
    // Cleared first, so the textChanged signals raised by the writes below return early in the
    // handlers instead of feeding the shown values back into calc_.
    shown_ = 0;
    calc_.Compute();
    using wedm::fee::Fixed;
    using wedm::fee::Short;
    const bool byArea = calc_.Ruler == 1;
    SetText(area_, Ascii(Fixed(calc_.Area, 3)));
    // Shows the copies and the fee per piece; for example 3 copies give "3*" followed by the fee
    // with two decimals.
    SetText(partFee_, QString::number(calc_.Copies) + u'*' + Ascii(Fixed(calc_.Fee, 2)));
    SetText(total_, Ascii(Fixed(calc_.Total(), 2)));
    // The rate and first-fee labels change meaning with the method: the hours method shows hours
    // and unit price, the area method shows unit price and Other.
    SetText(rate_, Ascii(byArea ? Short(calc_.UnitPrice) : Fixed(calc_.Hours(), 3)));
    SetText(firstFee_, Ascii(byArea ? Fixed(calc_.Other, 3) : Short(calc_.UnitPrice)));
    SetText(pieceFee_, Ascii(Short(calc_.PiecePrice)));
    // The hours method shows contours minus deducted threadings, for example "12-2"; the area
    // method shows only the count.
    SetText(holes_, byArea
                        ? QString::number(calc_.Deduct)
                        : QString::number(calc_.Contours()) + u'-' + QString::number(calc_.Deduct));
    SetText(thickness_, Ascii(Short(calc_.Thickness)));
    SetText(page_->piece, Ascii(Short(calc_.PiecePrice)));
    SetText(page_->unit, Ascii(Short(calc_.UnitPrice)));
    // The first price edit holds Time, an integer, for the hours method and Other for the area
    // method.
    SetText(page_->first, byArea ? Ascii(Short(calc_.Other)) : QString::number(calc_.Time));
    SetText(page_->deduct, QString::number(calc_.Deduct));
    shown_ = 1;
}

// A negative index comes when the bar has no current tab, and then nothing changes; while shown_
// is 0, only the captions follow the tab.
void CDlgCost::OnTab(int index) {
    if (index < 0)
        return;
    calc_.Ruler = index == 1 ? 1 : 0;
    ShowCaptions();
    if (!shown_)
        return;
    // The new method's prices are loaded before Refresh shows them.
    calc_.LoadMethod(true);
    Refresh();
    calc_.PricesChanged = 1;
}

// Runs only on a click, so the constructor's setChecked does not reach it; it recounts under
// either method.
void CDlgCost::OnLeadL() {
    calc_.LeadL = leadL_->isChecked() ? 1 : 0;
    calc_.Recount();
    Refresh();
    calc_.PricesChanged = 1;
}

// Thickness needs a recount only under the area method; under the hours method Refresh just
// recomputes.
void CDlgCost::OnThickness() {
    if (!shown_)
        return;
    calc_.Thickness = TypedDouble(thickness_);
    if (calc_.Ruler == 1)
        calc_.Recount();
    Refresh();
    calc_.ValuesChanged = 1;
}

// Text that is not a whole non-negative number, such as "", "-1" or "2.5", leaves Copies as it
// was; Refresh still updates the fee and total, but not copies_ itself while it has focus.
void CDlgCost::OnCopies() {
    if (!shown_)
        return;
    bool ok = false;
    const uint value = copies_->text().trimmed().toUInt(&ok);
    if (ok)
        calc_.Copies = value;
    Refresh();
}

// Hours method: the whole text is read as an integer, and 0, a negative or a non-integer entry
// becomes kDefaultTimeIndex, so "1.5" gives the default. Area method: the leading number becomes
// Other.
void CDlgCost::OnPageFirst() {
    if (!shown_)
        return;
    if (calc_.Ruler == 0) {
        const uint32_t time = Count(TypedInteger(page_->first));
        calc_.Time = time == 0 ? wedm::fee::kDefaultTimeIndex : time;
    } else {
        calc_.Other = TypedDouble(page_->first);
    }
    Refresh();
    calc_.PricesChanged = 1;
}

void CDlgCost::OnPageUnit() {
    if (!shown_)
        return;
    // The leading number becomes UnitPrice, 0 when there is none.
    calc_.UnitPrice = TypedDouble(page_->unit);
    if (calc_.Ruler == 1)
        calc_.Recount();
    Refresh();
    calc_.PricesChanged = 1;
}

void CDlgCost::OnPagePiece() {
    if (!shown_)
        return;
    // An emptied box keeps the price; a text without a number makes it 0.
    if (!page_->piece->text().trimmed().isEmpty())
        calc_.PiecePrice = TypedDouble(page_->piece);
    if (calc_.Ruler == 1)
        calc_.Recount();
    Refresh();
    calc_.PricesChanged = 1;
}

// A negative count becomes 0.
void CDlgCost::OnPageDeduct() {
    if (!shown_)
        return;
    calc_.Deduct = Count(TypedInteger(page_->deduct));
    Refresh();
    calc_.PricesChanged = 1;
}

// Listed in the order customer, part name, material, remark, issuer, other; this order decides
// which FeeTexts field each text lands in.
FeeTexts CDlgCost::Texts() const {
    return {customer_->text().toStdU16String(), partName_->text().toStdU16String(),
            material_->text().toStdU16String(), remark_->text().toStdU16String(),
            issuer_->text().toStdU16String(),   otherText_->text().toStdU16String()};
}

void CDlgCost::accept() {
    {
        // The batch lives only for the save, so it has ended before QDialog::accept closes the
        // dialog.
        const wedm::ProfileStore::Batch step(calc_.Profile());
        calc_.Save(Texts());
    }
    QDialog::accept();
}

// The templates for the current method, at most kMaxTemplates of them, from the program folder.
std::vector<std::filesystem::path> CDlgCost::Templates() const {
    return wedm::fee::PageTemplates(wedm::ProgramFolder(), calc_.Ruler, kMaxTemplates);
}

// An empty path means no template was chosen, and then nothing is written.
void CDlgCost::OnReceiptButton() {
    const std::filesystem::path chosen = wedm::ChooseTemplate(receipt_, Templates());
    if (!chosen.empty())
        WriteReceipt(chosen);
}

// Takes the numbers as the controls show them, so a receipt matches the screen, including the text
// of an edit the operator is still typing in; only copies, fee and cut length come from calc_.
ReceiptValues CDlgCost::CurrentReceiptValues() const {
    ReceiptValues v;
    v.thickness = thickness_->text().toStdU16String();
    v.area = area_->text().toStdU16String();
    v.hours = rate_->text().toStdU16String();
    v.holes = holes_->text().toStdU16String();
    v.piecePrice = page_->piece->text().toStdU16String();
    v.unitPrice = page_->unit->text().toStdU16String();
    v.other = page_->first->text().toStdU16String();
    v.deduct = page_->deduct->text().toStdU16String();
    v.copiesText = copies_->text().toStdU16String();
    const FeeTexts t = Texts();
    v.customer = t.customer;
    v.partName = t.partName;
    v.material = t.material;
    v.issuer = t.issuer;
    v.remark = t.remark;
    v.otherText = t.otherText;
    v.copies = calc_.Copies;
    v.fee = calc_.Fee;
    v.cutLength = calc_.CutLength();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r gives the local date; tm_year counts from 1900 and tm_mon from 0, hence the
    // additions below.
    localtime_r(&now, &local);
    v.year = local.tm_year + 1900;
    v.month = local.tm_mon + 1;
    v.day = local.tm_mday;
    return v;
}

std::filesystem::path CDlgCost::WriteReceipt(const std::filesystem::path& templatePath) {
    // An unreadable template gives an empty path and writes nothing.
    const std::optional<std::u16string> text = wedm::ReadPageTemplate(templatePath);
    if (!text)
        return {};
    const std::filesystem::path page =
        receipts_.Write(*text, calc_.Ruler, CurrentReceiptValues(),
                        thumbnail_ ? thumbnail_->Block() : wedm::fee::Thumb{});
    if (page.empty()) {
        wedm::TellPageNotWritten(this, windowTitle());
        return {};
    }
    // Zeroed buffer for the browser name, read from the profile's Settings section under key ie,
    // with "IExplore.exe" passed as the default.
    char16_t browser[kBrowserCapacity] = {};
    profile_.GetProfileString(u"Settings", u"ie", u"IExplore.exe", browser, kBrowserCapacity);
    wedm::ShowPage(this, windowTitle(), page, browser);
    return page;
}

// A sequence of 0 means the block was not handed off; a warning is shown and no program is
// started. Otherwise the fee program gets the parameter text and the sequence in decimal, so 17 is
// passed as "17".
uint32_t CDlgCost::AddRecord() {
    const wedm::fee::Block block =
        calc_.HandoffBlock(Texts(), thumbnail_ ? thumbnail_->Block() : wedm::fee::Thumb{});
    const uint32_t sequence = TheFeeHandoff().Write(block);
    if (sequence == 0) {
        QMessageBox::warning(this, windowTitle(), Q(u"无法传递加工费记录，未能添加！"));
        return 0;
    }
    starter_(wedm::fee::kFeeProgram, {std::u16string(wedm::fee::kFeeProgramParameterText),
                                      wedm::fee::Widen(std::to_string(sequence))});
    return sequence;
}

void RunFeeDialog(CLayerList& drawing, CBCodeList& code, CProfileHost& profile, QWidget* parent) {
    // The dialog lives on the stack for the modal run and owns the thumbnail.
    CDlgCost dialog(&drawing, code, profile, MakeFeeThumbnail(), parent);
    dialog.exec();
}

}  // namespace jq
