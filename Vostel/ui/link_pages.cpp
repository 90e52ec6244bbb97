/*
 * Builds the link dialog's pages from Qt widgets. Each constructor lays out its controls and
 * connects their signals to lambdas that write straight into fields of the LinkSettings or
 * LinkParameters reached through PageContext's pointers. ShowValues, called through Refresh on the
 * link pages, copies those fields back into the controls while initialised_ is false, so the
 * signals this raises do not count as edits. After each real edit, Changed asks the presets for a
 * match, reports the preset name and recomputes the red warning. The file also paints the
 * program's icon and its about picture.
 */
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/qt_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "Vostel/serial_link.h"
#include "platform/qt/web_link.h"
#include "wedm/maker_contact.h"
#include "wedm/notifier.h"

namespace vostel {
namespace {

// Items keep the list's order, so a combo's index is the value BindIndex stores: with {u"00",
// u"FF"}, choosing the second item stores 1.
QComboBox* Combo(std::initializer_list<const char16_t*> items) {
    auto* combo = new QComboBox;
    for (const char16_t* item : items)
        combo->addItem(QString::fromUtf16(item));
    return combo;
}

QLineEdit* NumberEdit() {
    auto* edit = new QLineEdit;
    // QIntValidator keeps the typed text within ±2147483647, so Number() can read it back as an
    // int.
    edit->setValidator(new QIntValidator(-2147483647, 2147483647, edit));
    return edit;
}

// Radios in a group box, each carrying its field value as id.
QButtonGroup* Radios(QWidget* owner, QGroupBox* box,
                     std::initializer_list<std::pair<const char16_t*, int>> items) {
    // The group is owned by owner and the radios sit in the box's row. Each radio's id is the
    // value given, not its position; with pins {64, 128, 32}, the first radio's id is 64.
    auto* group = new QButtonGroup(owner);
    auto* row = new QHBoxLayout(box);
    for (const auto& [text, value] : items) {
        auto* radio = new QRadioButton(QString::fromUtf16(text));
        group->addButton(radio, value);
        row->addWidget(radio);
    }
    return group;
}

// When value matches no radio, otherwise is checked instead; if neither matches, the checked radio
// stays as it was.
void Check(QButtonGroup* group, int value, int otherwise) {
    QAbstractButton* button = group->button(value);
    if (!button)
        button = group->button(otherwise);
    if (button)
        button->setChecked(true);
}

void SetNumber(QLineEdit* edit, int value) {
    edit->setText(QString::number(value));
}

int Number(const QLineEdit* edit) {
    // QString::toInt yields 0 for empty or unparsable text.
    return edit->text().toInt();
}

// The serial devices' combo reads the devices there are now each time it opens: an
// adapter plugged in meanwhile is offered at once.
class DeviceCombo : public QComboBox {
  public:
    std::function<void()> beforePopup;

    // Runs beforePopup ahead of opening, so the list is rebuilt before it is shown.
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// A field's value is its index here; WireWarning treats pause index 0 specially.
const std::initializer_list<const char16_t*> kPauseItems = {
    u"D", u"B 0 B 0 GX L1", u"B 0 B 0 FF", u"F5", u"F", u"无暂停码", u"自定义..."};
const std::initializer_list<const char16_t*> kStopItems = {
    u"DD", u"FF", u"D", u"DD00", u"D0DD", u"B0B0B0GXL1", u"无停机码", u"自定义..."};

}  // namespace

// Ports below 128 print as a USB number in decimal; larger ones print as four upper-case hex
// digits, so 3 gives USB3 and 0x378 gives 0378.
std::u16string PortText(int port) {
    char text[32];
    if (port < 128)
        std::snprintf(text, sizeof text, " 端口 USB%d", port);
    else
        std::snprintf(text, sizeof text, " 端口 %04X", static_cast<unsigned>(port));
    return QString::fromUtf8(text).toStdU16String();
}

LinkPage::LinkPage(PageContext context, int mode, std::u16string name, QWidget* parent)
    : QWidget(parent), c_(std::move(context)), mode_(mode), name_(std::move(name)) {
    // Answer-mode pages start out modified; the other modes start unmodified.
    modified_ = mode == kAnswerMode;
}

// initialised_ is cleared so that the signals ShowValues raises are not taken as edits. When
// presets.unnamed is zero, the named preset is loaded into the settings first. Otherwise the
// settings stay as they are and are only matched against name_.
void LinkPage::Refresh() {
    initialised_ = false;
    LinkPresets& presets = *c_.presets;
    if (!presets.unnamed)
        presets.LoadPreset(name_, *c_.settings);
    ShowValues();
    if (c_.showStandard)
        c_.showStandard(c_.settings->mode);
    if (presets.unnamed && presets.MatchPreset(name_, mode_, *c_.settings))
        modified_ = true;
    if (c_.showPresetName)
        c_.showPresetName(name_);
    ShowWarning();
    initialised_ = true;
}

// Ignores changes made while Refresh fills the controls. A MatchPreset result of true marks the
// page modified, and the name and warning are shown again.
void LinkPage::Changed() {
    if (!initialised_)
        return;
    if (c_.presets->MatchPreset(name_, mode_, *c_.settings))
        modified_ = true;
    if (c_.showPresetName)
        c_.showPresetName(name_);
    ShowWarning();
}

void LinkPage::ShowWarning() {
    // WireWarning is virtual, so CComX's serial checks run here too; trimmed drops the newline
    // that ends each warning line.
    warning_->setText(Q(WireWarning()).trimmed());
}

template <typename Field>
void LinkPage::BindIndex(QComboBox* combo, Field& field) {
    // The field is captured by reference and lives in *c_.settings. It is written before Changed
    // checks initialised_, so an index that ShowValues sets differently from the combo's current
    // one is stored as well.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, &field](int i) {
        field = static_cast<Field>(i);
        Changed();
    });
}

template <typename Field>
void LinkPage::BindNumber(QLineEdit* edit, Field& field) {
    // textEdited fires only on typing and not on setText, so SetNumber in ShowValues never writes
    // back into the field.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, &field] {
        field = static_cast<Field>(Number(edit));
        Changed();
    });
}

template <typename Field>
void LinkPage::BindId(QButtonGroup* group, Field& field) {
    // idClicked fires on clicks, not on setChecked, so Check in ShowValues leaves the field
    // untouched.
    connect(group, &QButtonGroup::idClicked, this, [this, &field](int id) {
        field = static_cast<Field>(id);
        Changed();
    });
}

// The stretch after the label keeps the warning right under the controls and pushes spare space
// below it.
void LinkPage::AddWarning(QVBoxLayout* layout) {
    warning_ = new QLabel;
    warning_->setStyleSheet("color: #c00000");
    warning_->setWordWrap(true);
    layout->addWidget(warning_);
    layout->addStretch();
}

// Only the synchronous mode has checks here: low-active data, pin id 64 together with pause index
// 0, and the kJnElec standard. Each adds one line, and other modes return empty.
std::u16string LinkPage::WireWarning() const {
    const LinkSettings& s = *c_.settings;
    std::u16string text;
    if (mode_ == kSynchronousMode) {
        if (s.date == 0)
            text += u"数据电平低电平有效时同步传输\n不产生选通脉冲，控制台收不到代码！\n";
        if (s.line == 64 && s.pause == 0)
            text += u"暂停指令\"D\"与8脚选通信号相同，\n控制台将把它收为0！\n";
        if (s.mode == kJnElec)
            text += u"JNElec标准同步传输D4B代码时，\n控制台无法区分4B值的正负！\n";
    }
    return text;
}

ParallelPage::ParallelPage(PageContext context, int mode, std::u16string name, QWidget* parent)
    : LinkPage(std::move(context), mode, std::move(name), parent) {}

// The page is filled from top to bottom: data level, pins, the code combos, the count, the port
// and the warning. The port edit is read-only and is written only by ShowSharedValues.
void ParallelPage::AddSharedControls(QVBoxLayout* layout, const char16_t* pinTitle,
                                     std::initializer_list<std::pair<const char16_t*, int>> pins) {
    auto* dataBox = new QGroupBox(QString::fromUtf16(u"数据电平"));
    dataLevel = Radios(this, dataBox, {{u"低电平有效", 0}, {u"高电平有效", 1}});
    auto* pinBox = new QGroupBox(QString::fromUtf16(pinTitle));
    pin = Radios(this, pinBox, pins);
    layout->addWidget(dataBox);
    layout->addWidget(pinBox);
    auto* form = new QFormLayout;
    pause = Combo(kPauseItems);
    stop = Combo(kStopItems);
    fill = Combo({u"00", u"FF"});
    count = NumberEdit();
    port = new QLineEdit;
    port->setReadOnly(true);
    form->addRow(QString::fromUtf16(u"暂停指令"), pause);
    form->addRow(QString::fromUtf16(u"停机指令"), stop);
    form->addRow(QString::fromUtf16(u"填充指令"), fill);
    form->addRow(QString::fromUtf16(u"填充指令数"), count);
    form->addRow(QString::fromUtf16(u"联机端口"), port);
    layout->addLayout(form);
    AddWarning(layout);

    LinkSettings& s = *c_.settings;
    BindId(dataLevel, s.date);
    // The message is shown only for a real change to another pin after Refresh. The new id is
    // stored either way.
    connect(pin, &QButtonGroup::idClicked, this, [this, &s](int id) {
        if (initialised_ && id != s.line && c_.message)
            c_.message(u"如果修改握手针脚，可能需要重新制作联机线!  ", wedm::kMbIconExclamation);
        s.line = id;
        Changed();
    });
    BindIndex(pause, s.pause);
    BindIndex(stop, s.stop);
    BindIndex(fill, s.fill);
    BindNumber(count, s.count);
}

// When its value matches no radio, the data level falls back to high-active (1) and the pin falls
// back to the page's defaultPin. A negative port leaves the port field blank.
void ParallelPage::ShowSharedValues(int defaultPin) {
    const LinkSettings& s = *c_.settings;
    Check(dataLevel, s.date, 1);
    Check(pin, s.line, defaultPin);
    pause->setCurrentIndex(s.pause);
    stop->setCurrentIndex(s.stop);
    fill->setCurrentIndex(s.fill);
    SetNumber(count, s.count);
    port->setText(s.port >= 0 ? Q(PortText(s.port)) : QString());
}

// The handshake level goes above the shared controls and the pin ids are 64, 128 and 32, with 64
// as the default.
CAnswer::CAnswer(PageContext context, std::u16string name, QWidget* parent)
    : ParallelPage(std::move(context), kAnswerMode, std::move(name), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* handshakeBox = new QGroupBox(QString::fromUtf16(u"握手电平"));
    handshakeLevel = Radios(this, handshakeBox, {{u"低电平有效", 0}, {u"高电平有效", 1}});
    layout->addWidget(handshakeBox);
    AddSharedControls(layout, u"握手针脚", {{u"10脚", 64}, {u"11脚", 128}, {u"12脚", 32}});
    BindId(handshakeLevel, c_.settings->answer);
}

void CAnswer::ShowValues() {
    Check(handshakeLevel, c_.settings->answer, 1);
    ShowSharedValues(64);
}

// The timing edits go above the shared controls. The pin ids are 32, 64 and 128, so id 64 is the
// second radio, the one WireWarning checks together with pause index 0.
CSynchro::CSynchro(PageContext context, std::u16string name, QWidget* parent)
    : ParallelPage(std::move(context), kSynchronousMode, std::move(name), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* times = new QFormLayout;
    width = NumberEdit();
    space = NumberEdit();
    times->addRow(QString::fromUtf16(u"脉冲宽度"), width);
    times->addRow(QString::fromUtf16(u"脉冲间隔"), space);
    layout->addLayout(times);
    AddSharedControls(layout, u"选通针脚", {{u"7脚", 32}, {u"8脚", 64}, {u"9脚", 128}});
    BindNumber(width, c_.settings->width);
    BindNumber(space, c_.settings->space);
}

void CSynchro::ShowValues() {
    SetNumber(width, c_.settings->width);
    SetNumber(space, c_.settings->space);
    ShowSharedValues(32);
}

// The serial page reuses LinkSettings fields: baud rate in timeout, parity in date, stop bits in
// stop, feedback in answer, line ending in fill, the end code in count and data bits in line.
CComX::CComX(PageContext context, std::u16string name, QWidget* parent)
    : LinkPage(std::move(context), kSerialMode, std::move(name), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* devices = new DeviceCombo;
    // Opening the list rebuilds it from the system and reruns the warning, so a device that has
    // vanished is reported at once.
    devices->beforePopup = [this] {
        ShowDevices();
        ShowWarning();
    };
    port = devices;
    baud = NumberEdit();
    parity = Combo({u"奇校验", u"偶校验", u"无校验"});
    stopBits = Combo({u"1位", u"2位"});
    feedback = Combo({u"无反馈", u"反馈 ."});
    width = NumberEdit();
    space = NumberEdit();
    // Only the first five pause items are offered, which is why ShowValues maps any other index to
    // 0.
    pause = Combo({u"D", u"B 0 B 0 GX L1", u"B 0 B 0 FF", u"F5", u"F"});
    terminator = Combo({u"换行", u"回车", u"换行回车", u"回车换行", u"无换行符"});
    end = NumberEdit();
    form->addRow(QString::fromUtf16(u"串口"), port);
    form->addRow(QString::fromUtf16(u"波特率"), baud);
    form->addRow(QString::fromUtf16(u"奇偶校验"), parity);
    form->addRow(QString::fromUtf16(u"停止位数"), stopBits);
    form->addRow(QString::fromUtf16(u"反馈"), feedback);
    form->addRow(QString::fromUtf16(u"超时乘数"), width);
    form->addRow(QString::fromUtf16(u"超时常数"), space);
    form->addRow(QString::fromUtf16(u"暂停指令"), pause);
    form->addRow(QString::fromUtf16(u"换行指令"), terminator);
    form->addRow(QString::fromUtf16(u"结束指令"), end);
    layout->addLayout(form);
    auto* bitsBox = new QGroupBox(QString::fromUtf16(u"数据位数"));
    bits = Radios(this, bitsBox, {{u"8位", 8}, {u"7位", 7}});
    layout->addWidget(bitsBox);
    AddWarning(layout);

    LinkSettings& s = *c_.settings;
    // Only the operator's choice changes the device; the list itself changes as adapters
    // come and go.
    connect(port, &QComboBox::activated, this, [this](int i) {
        // i indexes devices_, which ShowDevices filled in the same order as the combo items.
        if (!initialised_ || i < 0 || static_cast<size_t>(i) >= devices_.size())
            return;
        c_.settings->comDevice = devices_[static_cast<size_t>(i)];
        if (c_.serialDeviceChosen)
            c_.serialDeviceChosen(c_.settings->comDevice);
        Changed();
    });
    // The rate stays as typed, a refused one too: the warning says why and the start refuses
    // it, so no transfer ever runs at a rate the operator did not choose.
    BindNumber(baud, s.timeout);
    BindIndex(parity, s.date);
    BindIndex(stopBits, s.stop);
    BindIndex(feedback, s.answer);
    BindNumber(width, s.width);
    BindNumber(space, s.space);
    BindIndex(pause, s.pause);
    BindIndex(terminator, s.fill);
    BindNumber(end, s.count);
    BindId(bits, s.line);
}

void CComX::ShowDevices() {
    // With no serialDevices callback, the list is empty. The blocker silences the signals that
    // clear, addItem and setCurrentIndex would raise. When the stored device is absent, the index
    // is -1: the combo shows nothing but the settings keep the name.
    devices_ = c_.serialDevices ? c_.serialDevices() : std::vector<std::string>();
    const QSignalBlocker blocker(port);
    port->clear();
    for (const std::string& device : devices_)
        port->addItem(QString::fromStdString(device));
    const auto found = std::find(devices_.begin(), devices_.end(), c_.settings->comDevice);
    port->setCurrentIndex(found == devices_.end() ? -1
                                                  : static_cast<int>(found - devices_.begin()));
}

void CComX::ShowValues() {
    const LinkSettings& s = *c_.settings;
    ShowDevices();
    SetNumber(baud, s.timeout);
    // Out-of-range values are clamped to items the combos have: parity above 2 shows 2, any stop
    // other than 1 shows 0, and pause or line ending outside 0..4 shows 0. Data bits fall back to
    // 8.
    parity->setCurrentIndex(s.date <= 2 ? s.date : 2);
    stopBits->setCurrentIndex(s.stop == 1 ? 1 : 0);
    feedback->setCurrentIndex(s.answer == 1 ? 1 : 0);
    SetNumber(width, s.width);
    SetNumber(space, s.space);
    pause->setCurrentIndex(s.pause >= 0 && s.pause <= 4 ? s.pause : 0);
    terminator->setCurrentIndex(s.fill >= 0 && s.fill <= 4 ? s.fill : 0);
    SetNumber(end, s.count);
    Check(bits, s.line, 8);
}

std::u16string CComX::WireWarning() const {
    const std::string& device = c_.settings->comDevice;
    std::u16string text;
    // A device that is named but no longer listed gets its own message. An empty name says either
    // that there are no ports or that one must be chosen.
    if (!device.empty() && std::find(devices_.begin(), devices_.end(), device) == devices_.end())
        text += u"串口" + QString::fromStdString(device).toStdU16String() +
                u"现在不存在，请选择串口。\n";
    else if (device.empty())
        text += devices_.empty() ? u"系统中没有串口。\n" : u"请选择串口。\n";
    // The rate is read from the edit rather than the settings and is checked with
    // SupportedBaudRate; a refused rate appends BaudRateRefusal's text.
    const int rate = Number(baud);
    if (!SupportedBaudRate(rate))
        text += BaudRateRefusal(rate) + u"\n";
    return text;
}

// The checkboxes are stacked inside one group box, with the number and text form below them and
// the test button under the form.
CSetting::CSetting(PageContext context, QWidget* parent) : QWidget(parent), c_(std::move(context)) {
    auto* box = new QGroupBox(QString::fromUtf16(u"后台设置"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    const auto check = [layout](const char16_t* text) {
        auto* c = new QCheckBox(QString::fromUtf16(text));
        layout->addWidget(c);
        return c;
    };
    minimize = check(u"传输时最小化窗口到任务栏");
    disablePicture = check(u"传输时关闭图形跟踪");
    endExit = check(u"传输完成后退出");
    pauseInItem = check(u"暂停码计入代码条数");
    jumpPause = check(u"跳过无跳步线的暂停指令");
    zero = check(u"跳过值为0的BX、BY值");
    realTime = check(u"为代码传输启用实时模式");
    autoPort = check(u"应答传输自动搜索联机端口");
    auto* form = new QFormLayout;
    an = NumberEdit();
    cn = NumberEdit();
    timeout = NumberEdit();
    idle = NumberEdit();
    d = NumberEdit();
    pause2 = new QLineEdit;
    // Typing is capped at kCustomCommandLength, and the handler truncates to the same length
    // again.
    pause2->setMaxLength(static_cast<int>(kCustomCommandLength));
    stop2 = new QLineEdit;
    stop2->setMaxLength(static_cast<int>(kCustomCommandLength));
    waitTime = NumberEdit();
    mutip = Combo({u"D", u"B%d B0 B0 GX L1", u"F%d"});
    form->addRow(QString::fromUtf16(u"传输噪声系数"), an);
    form->addRow(QString::fromUtf16(u"握手噪声系数"), cn);
    form->addRow(QString::fromUtf16(u"应答超时系数"), timeout);
    form->addRow(QString::fromUtf16(u"传输闲置系数"), idle);
    form->addRow(QString::fromUtf16(u"端口选择等待"), waitTime);
    form->addRow(QString::fromUtf16(u"特别指令\"D\"数值"), d);
    form->addRow(QString::fromUtf16(u"自定义暂停指令"), pause2);
    form->addRow(QString::fromUtf16(u"自定义停机指令"), stop2);
    form->addRow(QString::fromUtf16(u"多次切割指令"), mutip);
    layout->addLayout(form);
    testButton = new QPushButton(QString::fromUtf16(u"检测应答握手信号"));
    testButton->setObjectName("1034");
    layout->addWidget(testButton, 0, Qt::AlignLeft);
    connect(testButton, &QPushButton::clicked, this, [this] {
        if (c_.testHandshake)
            c_.testHandshake();
    });
    layout->addStretch();

    LinkParameters& p = *c_.parameters;
    LinkSettings& s = *c_.settings;
    // Program-wide parameters mark this page modified, while the link-setting handlers below set
    // presets->unnamed instead. Every handler ignores the signals raised during ShowValues.
    const auto program = [this](QCheckBox* box, bool& value) {
        connect(box, &QCheckBox::toggled, this, [this, &value](bool on) {
            if (!initialised_)
                return;
            value = on;
            modified = true;
        });
    };
    program(minimize, p.minimize);
    program(disablePicture, p.disablePicture);
    program(endExit, p.endExit);
    program(jumpPause, p.jumpPause);
    program(autoPort, p.autoPort);
    connect(waitTime, &QLineEdit::textEdited, this, [this] {
        if (!initialised_)
            return;
        c_.parameters->waitTime = Number(waitTime);
        modified = true;
    });
    connect(pauseInItem, &QCheckBox::toggled, this, [this](bool on) {
        if (!initialised_)
            return;
        // Stored as an int, 1 or 0, and the operator is told the change takes effect only after a
        // restart.
        c_.parameters->pauseInItem = on ? 1 : 0;
        modified = true;
        if (c_.message)
            c_.message(u"本项修改将在程序重新启动后生效。", wedm::kMbIconInformation);
    });
    connect(mutip, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!initialised_)
            return;
        c_.parameters->mutip = text.toStdU16String();
        modified = true;
    });
    // Each flag is stored as 1 or 0 and marks the presets unnamed.
    const auto linkFlag = [this, &s](QCheckBox* box, uint8_t& field) {
        connect(box, &QCheckBox::toggled, this, [this, &field](bool on) {
            if (!initialised_)
                return;
            field = on ? 1 : 0;
            c_.presets->unnamed = 1;
        });
        (void)s;
    };
    linkFlag(zero, s.zero);
    linkFlag(realTime, s.realTime);
    const auto linkNumber = [this](QLineEdit* edit, int32_t& field) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, &field] {
            if (!initialised_)
                return;
            field = Number(edit);
            c_.presets->unnamed = 1;
        });
    };
    linkNumber(an, s.an);
    linkNumber(cn, s.cn);
    linkNumber(timeout, s.timeout);
    linkNumber(idle, s.idle);
    linkNumber(d, s.d);
    const auto linkText = [this](QLineEdit* edit, std::u16string& field) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, &field] {
            if (!initialised_)
                return;
            // The text is cut to kCustomCommandLength UTF-16 units.
            field = edit->text().toStdU16String().substr(0, kCustomCommandLength);
            c_.presets->unnamed = 1;
        });
    };
    linkText(pause2, s.pause2);
    linkText(stop2, s.stop2);
}

void CSetting::ShowValues() {
    // setChecked and setCurrentIndex emit toggled and currentTextChanged, so the handlers stay
    // inactive until the end of this method.
    initialised_ = false;
    const LinkParameters& p = *c_.parameters;
    const LinkSettings& s = *c_.settings;
    minimize->setChecked(p.minimize);
    disablePicture->setChecked(p.disablePicture);
    endExit->setChecked(p.endExit);
    pauseInItem->setChecked(p.pauseInItem != 0);
    jumpPause->setChecked(p.jumpPause);
    autoPort->setChecked(p.autoPort);
    SetNumber(waitTime, p.waitTime);
    const int found = mutip->findText(Q(p.mutip));
    // A stored text that matches no item selects item 1.
    mutip->setCurrentIndex(found >= 0 ? found : 1);
    zero->setChecked(s.zero != 0);
    realTime->setChecked(s.realTime != 0);
    SetNumber(an, s.an);
    SetNumber(cn, s.cn);
    SetNumber(timeout, s.timeout);
    SetNumber(idle, s.idle);
    SetNumber(d, s.d);
    pause2->setText(Q(s.pause2));
    stop2->setText(Q(s.stop2));
    initialised_ = true;
}

namespace {

const QColor kInk(0x24, 0x46, 0x6b);
const QColor kCable(0xc8, 0x37, 0x2d);

// The controller with its screen and keys, in the icon's 32-unit square.
void DrawController(QPainter& p) {
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(QColor(0xdb, 0xe7, 0xf3));
    p.drawRoundedRect(QRectF(10.5, 7.5, 19, 22), 2, 2);
    p.setBrush(QColor(0x30, 0x90, 0x50));
    p.drawRect(QRectF(13.5, 10.5, 13, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (const double x : {15.0, 20.0, 25.0})
        p.drawEllipse(QPointF(x, 24), 1.6, 1.6);
}

// The cable along the points, with the code's arrow at its end.
void DrawCable(QPainter& p, const QPolygonF& cable, double width, double head) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kCable, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(cable);
    const QPointF tip = cable.back();
    p.drawPolyline(QPolygonF({tip + QPointF(-head, -head), tip, tip + QPointF(-head, head)}));
}

}  // namespace

// The cable runs down from (3, 2), then right to (9.5, 15), and ends just left of the controller's
// body at x 10.5.
QIcon LinkIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawController(p);
    DrawCable(p, QPolygonF({QPointF(3, 2), QPointF(3, 15), QPointF(9.5, 15)}), 2.2, 3.5);
    return QIcon(picture);
}

// No transparent fill is needed, because the gradient covers the whole 240 by 100 picture.
QPixmap LinkPicture() {
    QPixmap picture(240, 100);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
    sky.setColorAt(1, QColor(0xc9, 0xd9, 0xea));
    p.fillRect(picture.rect(), sky);
    // The computer with the code on its screen.
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xdb, 0xe7, 0xf3));
    p.drawRoundedRect(QRectF(10, 14, 80, 56), 4, 4);
    p.setBrush(QColor(0x1c, 0x2f, 0x4a));
    p.drawRect(QRectF(17, 21, 66, 42));
    p.setPen(QPen(QColor(0x8f, 0xe3, 0xa3), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Code lines at y 28, 35.5, 43, 50.5 and 58 end at x 45, 58, 71, 53 and 66, following 45 +
    // (line × 13) mod 31.
    for (int line = 0; line < 5; ++line) {
        const double y = 28 + line * 7.5;
        p.drawLine(QPointF(23, y), QPointF(45 + (line * 13) % 31, y));
    }
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xdb, 0xe7, 0xf3));
    p.drawPolygon(QPolygonF({QPointF(42, 70), QPointF(58, 70), QPointF(62, 82), QPointF(38, 82)}));
    p.drawRoundedRect(QRectF(28, 82, 44, 6), 2, 2);
    // The cable starts at the computer's right edge (x 90) and ends at x 164.
    DrawCable(p, QPolygonF({QPointF(90, 42), QPointF(164, 42)}), 4, 7);
    // The controller as on the icon, three times its size.
    p.translate(136, -2);
    p.scale(3, 3);
    DrawController(p);
    return picture;
}

// From top to bottom: the icon beside the name, set 6 points larger and bold, with the version
// under the name; then the picture; then the maker and service lines; and two web link labels.
CAbout::CAbout(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    icon = new QLabel;
    icon->setPixmap(LinkIcon().pixmap(32, 32));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* name = new QLabel(QString::fromUtf16(u"线切割传码通"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    titles->addWidget(name);
    version = new QLabel(QString::fromUtf16(u"版本 ") + QStringLiteral(WEDM_PRODUCT_VERSION));
    titles->addWidget(version);
    head->addLayout(titles, 1);
    layout->addLayout(head);
    picture = new QLabel;
    picture->setPixmap(LinkPicture());
    layout->addWidget(picture, 0, Qt::AlignLeft);
    maker = new QLabel(QString::fromUtf16(wedm::maker::kMakerLine));
    service = new QLabel(QString::fromUtf16(wedm::maker::kServiceLine));
    blog = wedm::WebLinkLabel(QString::fromUtf16(wedm::maker::kBlog));
    shop = wedm::WebLinkLabel(QString::fromUtf16(wedm::maker::kShop));
    for (QLabel* line : {maker, service, blog, shop})
        layout->addWidget(line);
    layout->addStretch();
}

}  // namespace vostel
