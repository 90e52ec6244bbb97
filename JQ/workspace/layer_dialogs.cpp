/*
 * Builds the two layer dialogs, plus the helpers that turn a layer's packed colour into Qt
 * colours, button swatches and selector icons. CLayerNew edits a name, a colour and a pen width
 * held in public fields, and callers read those fields after exec() returns Accepted. CLayerCtrl
 * lists the listed layers of a CLayerList newest first and keeps a CLayer pointer on each row. Its
 * buttons change those layers in place at once: switch one on or off, edit it through a CLayerNew,
 * or delete it. Current() then names the layer to make current, which moves to the top row if the
 * current layer was deleted.
 */
#include "JQ/workspace/layer_dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "platform/qt/qt_text.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

// Shown instead of the question when the list has a single row left.
constexpr char16_t kLastLayer[] = u"不能删除最后一个图层！";
// Asked with Yes/No; any answer other than Yes keeps the layer.
constexpr char16_t kDeleteQuestion[] = u"所有在这个图层上的元素将不可恢复，你真的要删除它吗？";

using wedm::Q;

// Builds a 48x14 pixmap filled with the colour, with a black outline, and sets it as the button's
// icon at full size.
void PaintSwatch(QPushButton* button, std::int32_t colour) {
    QPixmap swatch(48, 14);
    swatch.fill(ColourOf(colour));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // The outline is width-1 by height-1, so the 1-pixel pen ends on the last column and row (47
    // and 13) and stays inside the pixmap.
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

}  // namespace

// The low byte is red, the next is green and the third is blue; the top byte is ignored. For
// example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor ColourOf(std::int32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Inverse of ColourOf, with alpha dropped and the top byte left 0; QColor(0x99, 0x66, 0x33) gives
// back 0x00336699.
std::int32_t ColourRefOf(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// The 80x16 size matches the icon size the main frame's layer selector sets.
QIcon LayerIcon(const CLayer& layer) {
    // A lamp lit or dark, then the swatch framed in black.
    QPixmap picture(80, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Any nonzero `on` lights the lamp yellow; 0 paints it grey.
    painter.setBrush(layer.on != 0 ? QColor(255, 210, 40) : QColor(120, 120, 140));
    // Offsets of 2.5 put the antialiased 1-pixel outline on pixel centres, so it stays sharp.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // Antialiasing is turned off so the swatch rectangle gets hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(ColourOf(layer.colour));
    painter.drawRect(20, 5, 58, 6);
    return QIcon(picture);
}

// The fields take the given values before any widget exists; the widgets are then built from them.
CLayerNew::CLayerNew(wedm::Notifier& notifier, const QString& caption, const std::u16string& name,
                     std::int32_t colour, std::int32_t penWidth, QWidget* parent)
    : QDialog(parent), name(name), colour(colour), penWidth(penWidth), notifier_(notifier) {
    setObjectName(QStringLiteral("layerNew"));
    // An empty caption falls back to the new-layer title.
    setWindowTitle(caption.isEmpty() ? QStringLiteral("新建图层") : caption);
    colourButton_ = new QPushButton(this);
    colourButton_->setObjectName(QStringLiteral("1058"));
    connect(colourButton_, &QPushButton::clicked, this, &CLayerNew::ChooseColour);
    // Paints the button from the starting colour; ChooseColour later keeps the field and the
    // swatch together.
    SetColour(colour);
    widthList_ = new QComboBox(this);
    widthList_->setObjectName(QStringLiteral("1059"));
    widthList_->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // Only a width of 2 selects the second entry; any other width opens as 1 and is saved as 1 on
    // OK.
    widthList_->setCurrentIndex(penWidth == 2 ? 1 : 0);
    nameEdit_ = new QLineEdit(Q(name), this);
    nameEdit_->setObjectName(QStringLiteral("1035"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("线条颜色(&C)"), colourButton_);
    form->addRow(QStringLiteral("线条宽度(&W)"), widthList_);
    form->addRow(QStringLiteral("图层名称(&N)"), nameEdit_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLayerNew::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLayerNew::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Sets the field and repaints the swatch in one step, so the colour that would be returned and the
// colour shown never differ.
void CLayerNew::SetColour(std::int32_t value) {
    colour = value;
    PaintSwatch(colourButton_, value);
}

void CLayerNew::ChooseColour() {
    // Opens on the current colour. A cancelled colour dialog returns an invalid QColor, which
    // leaves the colour as it was.
    const QColor chosen = QColorDialog::getColor(ColourOf(colour), this);
    if (chosen.isValid()) {
        SetColour(ColourRefOf(chosen));
    }
}

// Checks the name length before storing anything, so a rejected name leaves the dialog open with
// every field unchanged.
void CLayerNew::accept() {
    const QString text = nameEdit_->text();
    // Counts UTF-16 code units: a 33-unit name is refused when kLayerNameLimit is 32.
    if (text.size() > kLayerNameLimit) {
        notifier_.Show(
            QStringLiteral("请输入不超过 %1 个字符。").arg(kLayerNameLimit).toStdU16String(),
            wedm::kMbIconExclamation);
        nameEdit_->setFocus();
        return;
    }
    name = text.toStdU16String();
    // Index 1 maps back to width 2 and index 0 to width 1. The colour field is already current
    // from SetColour.
    penWidth = widthList_->currentIndex() == 1 ? 2 : 1;
    QDialog::accept();
}

CLayerCtrl::CLayerCtrl(wedm::Notifier& notifier, CLayerList& layers, CLayer* current,
                       QWidget* parent)
    : QDialog(parent), notifier_(notifier), layers_(layers), current_(current) {
    setObjectName(QStringLiteral("layerControl"));
    setWindowTitle(QStringLiteral("图层控制"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("1061"));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("颜色"), QStringLiteral("线宽"),
                            QStringLiteral("开关")});
    // Column widths for the name, colour, width and on/off columns, in that order.
    const int widths[] = {110, 80, 50, 60};
    for (int column = 0; column < 4; ++column) {
        list_->setColumnWidth(column, widths[column]);
    }
    list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The newest layer on top.
    for (auto it = layers_.Items().rbegin(); it != layers_.Items().rend(); ++it) {
        const CLayer& layer = **it;
        // Unlisted layers get no row, so row numbers differ from positions in the layer list; each
        // row therefore carries its layer's pointer.
        if (layer.unlisted != 0) {
            continue;
        }
        auto* item = new QTreeWidgetItem(list_);
        // The pointer goes in column 0's UserRole as void*; LayerOfRow casts it back.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(it->get())));
        // The item was just appended, so its row is the last top-level index.
        FillRow(list_->topLevelItemCount() - 1, layer);
    }

    auto* buttons = new QVBoxLayout;
    // Each entry gives a button's object name, its caption and the slot its click runs.
    const struct {
        const char* name;
        const char16_t* text;
        void (CLayerCtrl::*slot)();
    } actions[] = {{"1079", u"开关", &CLayerCtrl::OnToggle},
                   {"1062", u"修改", &CLayerCtrl::OnModify},
                   {"1063", u"删除", &CLayerCtrl::OnDelete}};
    for (const auto& action : actions) {
        auto* button = new QPushButton(QString::fromStdU16String(action.text), this);
        button->setObjectName(QString::fromLatin1(action.name));
        // Without auto-default, Enter reaches the OK button, which is the dialog's default.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CLayerCtrl::accept);
    buttons->addWidget(ok);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("所有图层"), this));
    left->addWidget(list_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    resize(440, 300);
}

void CLayerCtrl::FillRow(int row, const CLayer& layer) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    item->setText(0, Q(layer.name));
    // Shows the raw packed value as 8 uppercase hex digits, e.g. 0x00FF8000 shows as "00FF8000".
    // The unsigned cast keeps a negative value from printing with a minus sign.
    item->setText(1, QStringLiteral("%1")
                         .arg(static_cast<std::uint32_t>(layer.colour), 8, 16, QLatin1Char('0'))
                         .toUpper());
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(2, QString::number(layer.penWidth));
    item->setText(3, layer.on != 0 ? QStringLiteral("开") : QStringLiteral("关"));
}

int CLayerCtrl::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Single selection means at most one item. Its top-level index is the row.
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// topLevelItem returns null for any index out of range, including -1, so callers can pass
// SelectedRow() unchecked.
CLayer* CLayerCtrl::LayerOfRow(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item == nullptr ? nullptr
                           : static_cast<CLayer*>(item->data(0, Qt::UserRole).value<void*>());
}

void CLayerCtrl::OnToggle() {
    const int row = SelectedRow();
    if (CLayer* layer = LayerOfRow(row)) {
        // Any nonzero value turns into 0, and 0 turns into 1.
        layer->on = layer->on != 0 ? 0 : 1;
        FillRow(row, *layer);
    }
}

void CLayerCtrl::OnModify() {
    const int row = SelectedRow();
    CLayer* layer = LayerOfRow(row);
    if (layer == nullptr) {
        return;
    }
    // The dialog starts from the layer's own colour and width, so that OK
    // without changes keeps them.
    CLayerNew dialog(notifier_, QStringLiteral("修改图层参数"), layer->name, layer->colour,
                     layer->penWidth, this);
    // The layer changes only on OK; Cancel leaves its name, colour and width untouched.
    if (dialog.exec() == QDialog::Accepted) {
        layer->name = dialog.name;
        layer->colour = dialog.colour;
        layer->penWidth = dialog.penWidth;
        // Only the row's text is refreshed; nothing else is notified here.
        FillRow(row, *layer);
    }
}

// Steps run in order: a selection check, the last-row guard, confirmation, removal from the layer
// list, removal of the row, and re-picking the current layer.
void CLayerCtrl::OnDelete() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    // Counts listed rows only, so unlisted layers do not keep the last listed one deletable.
    if (list_->topLevelItemCount() == 1) {
        notifier_.Show(kLastLayer, wedm::kMbIconInformation);
        return;
    }
    if (notifier_.Show(kDeleteQuestion, wedm::kMbYesNo | wedm::kMbIconQuestion) != wedm::kIdYes) {
        return;
    }
    CLayer* layer = LayerOfRow(row);
    if (layer == nullptr) {
        return;
    }
    // If the layer is no longer in the list, only its row goes away.
    if (const auto position = layers_.Find(layer); position != layers_.end()) {
        layers_.DeleteLayer(position);
    }
    // takeTopLevelItem detaches the item, which the tree no longer owns, so it is deleted here.
    delete list_->takeTopLevelItem(row);
    // The top row after removal becomes the current layer. If no row remained, this would be null.
    if (layer == current_) {
        current_ = LayerOfRow(0);
    }
    list_->clearSelection();
}

}  // namespace jq
